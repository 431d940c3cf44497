#include "platform/report/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <mutex>

namespace report {

namespace {

struct Substitution {
    QStringList names;          // Windows names, compared without regard to case
    // Order matters: the first installed one serves regular text, and bold text may pick a later
    // one.
    QStringList candidates;     // installed stand-ins, best first
};

const QList<Substitution> &Substitutions()
{
    static const QList<Substitution> table = {
        {{QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
          QStringLiteral("宋体-方正超大字符集"), QStringLiteral("宋体_GB2312")},
         {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")}},
        {{QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
          QStringLiteral("幼圆"), QStringLiteral("YouYuan")},
         {QStringLiteral("Noto Sans CJK SC")}},
        {{QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("KaiTi_GB2312")},
         {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")}},
        {{QStringLiteral("仿宋"), QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong"), QStringLiteral("FangSong_GB2312")},
         {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")}},
        {{QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("MS Sans Serif"),
          QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Segoe UI"), QStringLiteral("Calibri")},
         {QStringLiteral("Liberation Sans")}},
        {{QStringLiteral("Times New Roman"), QStringLiteral("MS Serif"), QStringLiteral("Georgia")},
         {QStringLiteral("Liberation Serif")}},
        {{QStringLiteral("Courier New"), QStringLiteral("Courier"), QStringLiteral("Consolas")},
         {QStringLiteral("Liberation Mono")}},
    };
    return table;
}

// Built once after the substitutions are installed; read-only afterwards, so any thread may ask.
QHash<QString, QString> &ResolvedFamilies()
{
    static QHash<QString, QString> map;
    return map;
}

QHash<QString, QString> &ResolvedBoldFamilies()
{
    static QHash<QString, QString> map;
    return map;
}

// Any style name containing "Bold" counts, so "SemiBold" or "Bold Italic" is enough.
bool HasBoldFace(const QString &family)
{
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(),
                       [](const QString &style) { return style.contains(QLatin1String("Bold"), Qt::CaseInsensitive); });
}

std::once_flag installOnce;

void Install()
{
    const QStringList installed = QFontDatabase::families();
    auto isInstalled = [&](const QString &family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    for (const Substitution &s : Substitutions()) {
        QStringList present;
        for (const QString &candidate : s.candidates) {
            if (isInstalled(candidate))
                present << candidate;
        }
        // With no candidate installed the row's names get no entry, so lookups return them as
        // given.
        if (present.isEmpty())
            continue;
        for (const QString &name : s.names) {
            // A font that is really there must not be replaced, so it stays out of both maps.
            if (isInstalled(name))
                continue;
            QFont::insertSubstitutions(name, present);
            // Keys are case-folded here and again at lookup, so "SIMSUN" and "SimSun" meet in one
            // entry.
            ResolvedFamilies().insert(name.toCaseFolded(), present.first());
            // If AR PL UMing CN has no bold style but Noto Serif CJK SC does, regular 宋体 gets the
            // former and bold 宋体 the latter. With no bold face among them, both maps agree.
            const auto bold = std::find_if(present.begin(), present.end(), HasBoldFace);
            ResolvedBoldFamilies().insert(name.toCaseFolded(), bold != present.end() ? *bold : present.first());
        }
    }
}

} // namespace

void InstallFontSubstitutions()
{
    // Threads arriving during the first run wait for it to finish, so none sees half-filled maps.
    std::call_once(installOnce, Install);
}

QString SubstituteFontFamily(const QString &family, bool bold)
{
    // Must come before the maps are read, since they are empty until then.
    InstallFontSubstitutions();
    return (bold ? ResolvedBoldFamilies() : ResolvedFamilies()).value(family.toCaseFolded(), family);
}

} // namespace report
