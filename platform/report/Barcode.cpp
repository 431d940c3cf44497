#include "platform/report/Barcode.h"

namespace report {

namespace {

// Bar/space widths of the 107 Code 128 symbols (values 0..105, then stop without its final bar).
const char *const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeB = 100;
constexpr int kCodeC = 99;
constexpr int kStop = 106;

int DigitRun(const QString &text, int from)
{
    int n = 0;
    while (from + n < text.size() && text.at(from + n).isDigit() && text.at(from + n).unicode() < 128)
        ++n;
    return n;
}

} // namespace

QList<int> EncodeCode128(const QString &input)
{
    QString text;
    for (const QChar c : input) {
        if (c.unicode() < 128)
            text += c;
    }
    if (text.isEmpty())
        return {};

    QList<int> values;
    bool inC = false;
    int i = 0;
    // Start in set C when the text opens with four or more digits (or is two digits only).
    const int firstRun = DigitRun(text, 0);
    if (firstRun >= 4 || (firstRun == text.size() && firstRun % 2 == 0)) {
        values << kStartC;
        inC = true;
    } else {
        values << kStartB;
    }
    while (i < text.size()) {
        const int run = DigitRun(text, i);
        if (inC) {
            if (run >= 2) {
                values << (text.at(i).digitValue() * 10 + text.at(i + 1).digitValue());
                i += 2;
                continue;
            }
            values << kCodeB;
            inC = false;
        }
        if (run >= 6 || (run >= 4 && i + run == text.size())) {
            // Switch for an even number of digits; an odd leading digit stays in set B.
            if (run % 2 == 1) {
                values << (text.at(i).unicode() - 32);
                ++i;
            }
            values << kCodeC;
            inC = true;
            continue;
        }
        const ushort u = text.at(i).unicode();
        values << (u >= 32 ? u - 32 : u + 64); // control characters need set A; shown as their B neighbours
        ++i;
    }
    int checksum = values.first();
    for (int k = 1; k < values.size(); ++k)
        checksum += values.at(k) * k;
    values << checksum % 103 << kStop;

    QList<int> modules;
    for (int v : values) {
        for (const char *p = kPatterns[v]; *p; ++p)
            modules << (*p - '0');
    }
    modules << 2; // the stop symbol's final bar
    return modules;
}

} // namespace report
