/*
 * Prints payment slips to a real PDF or a recorded printer queue and compares the paper with what
 * the data file says about it. A test stores slips through the fixture, runs PrintBill or a merged
 * job, then reads back the words on the page, the slip's printqty and its print rows in xt_log.
 * PrintBill uses the printer given to SetSlipPrinter, which must be set before the print and
 * withdrawn before that printer is destroyed. A DialogScript has to exist before a call that may
 * show a message, as it collects the texts. Two tests at the end cover the shipped templates and
 * styles.
 */
#include "SlipFixture.h"
#include "tests/reportout/OutputCheck.h"
#include "slips/PrintBill.h"
#include "core/start/DefaultTemplates.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/report/Export.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

using reportout::PdfWord;
using reportout::PdfWords;

// Matches a part of the word, because neighbouring texts can come back from the PDF as one word,
// as the company name and the title do in the first test. Callers check the size of the result
// when a text must stand on the page once.
QList<PdfWord> WordsContaining(const QList<PdfWord> &words, const QString &text)
{
    QList<PdfWord> found;
    for (const PdfWord &w : words) {
        if (w.text.contains(text))
            found << w;
    }
    return found;
}

// A template object's left edge in mm on the paper: 96 pixels per inch plus the 10 mm margin.
double PaperLeftMm(double pixels)
{
    // For example 75.59 pixels gives 10 + 20.0 = 30.0 mm and 597.17 pixels gives 10 + 158.0 =
    // 168.0 mm.
    return 10.0 + pixels * 25.4 / 96.0;
}

// Adds a PDF printer to the stored slips of the base class. Tests that need another target change
// this printer before they print.
class PrintBillTest : public SlipFixture
{
protected:
    PrintBillTest()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        SetSlipPrinter(&printer);
    }
    // The body of a destructor runs before the members go, so the print code lets go of the
    // pointer while printer still exists. Without it a later print could follow a dangling
    // pointer.
    ~PrintBillTest() override { SetSlipPrinter(nullptr); }

    // Saving a slip also writes a log row for the same bill, so the 【打印】 prefix is needed to count
    // prints alone.
    static int LogRows(qint64 billId)
    {
        return Scalar(QStringLiteral("select count(*) from xt_log where billid=?1 and opcontent like '【打印】%'"),
                      {billId})
            .toInt();
    }
    static int PrintCount(qint64 billId)
    {
        return Scalar(QStringLiteral("select printqty from ss_sale where saleid=?1"), {billId}).toInt();
    }

    // The order of these members matters: pdf asks out for its path while it is initialised, and
    // in reverse order the printer is gone before out removes its folder.
    QTemporaryDir out;
    QString pdf = out.filePath(QStringLiteral("slip.pdf"));
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace

TEST_F(PrintBillTest, PrintsTheSlipOnItsFormAndRecordsThePrint)
{
    const qint64 id = StoreSlip(QStringLiteral("杭州西湖建材有限公司"),
                                {{QStringLiteral("水泥"), 1200.5}, {QStringLiteral("钢筋"), 2345.1}});
    const QString billCode = Scalar(QStringLiteral("select billcode from ss_sale where saleid=?1"), {id}).toString();
    DialogScript script;
    ASSERT_TRUE(PrintBill(id, nullptr, 0, 1));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();

    const QList<PdfWord> words = PdfWords(pdf);
    const QList<PdfWord> payee = WordsContaining(words, QStringLiteral("杭州西湖建材有限公司"));
    ASSERT_EQ(payee.size(), 1);
    EXPECT_NEAR(payee.first().boxMm.left(), PaperLeftMm(75.59), 3.0);
    const QList<PdfWord> code = WordsContaining(words, billCode);
    ASSERT_EQ(code.size(), 1);
    EXPECT_NEAR(code.first().boxMm.left(), PaperLeftMm(597.17), 3.0);
    EXPECT_EQ(WordsContaining(words, QStringLiteral("叁仟伍佰肆拾伍元陆角")).size(), 1);
    EXPECT_EQ(WordsContaining(words, QStringLiteral("上海浦江实业有限公司付款单")).size(), 1) << "company and title";

    // 3,545.60: the boxes 千 百 十 元 角 分 hold 3 5 4 5 6 0 and the unit sign stands before them.
    const struct {
        const char *digit;
        double boxLeftPx;
    } boxes[] = {{"¥", 659.53}, {"3", 680.31}, {"5", 701.10}, {"4", 721.89}, {"6", 763.46}, {"0", 784.25}};
    // The top of the capitals is the border for the search below: digits higher on the page, such
    // as those of the line amounts, cannot pass for box digits. value(0) yields a default word
    // when the label is absent instead of reading past the list.
    const double capitalsTop = WordsContaining(words, QStringLiteral("人民币")).value(0).boxMm.top();
    for (const auto &box : boxes) {
        bool found = false;
        for (const PdfWord &w : words) {
            // Boxes lie about 20.79 pixels apart, so 10.39 leads from a left edge to the middle.
            // The box of the 3 is centred at 10 + 690.70 * 25.4 / 96 = 192.7 mm. The next box is
            // 5.5 mm away, so the limit of 2.5 mm does not accept a digit that slipped one box to
            // the side.
            if (w.text == QString::fromUtf8(box.digit) && w.boxMm.top() > capitalsTop
                && std::abs(w.boxMm.center().x() - PaperLeftMm(box.boxLeftPx + 10.39)) < 2.5)
                found = true;
        }
        EXPECT_TRUE(found) << "digit box " << box.digit;
    }

    EXPECT_EQ(PrintCount(id), 1);
    EXPECT_EQ(LogRows(id), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select opcontent||'|'||billcode||'|'||op_name from xt_log where billid=?1 and "
                                    "opcontent like '【打印】%'"),
                     {id})
                  .toString(),
              QStringLiteral("【打印】单据【有明细默认样式】|") + billCode + QStringLiteral("|管理员"));
}

// On a printer of the printing system the slip counts as printed once the service took the job.
TEST_F(PrintBillTest, ASlipIsRecordedOnlyWhenThePrintingSystemTakesIt)
{
    const qint64 id = StoreSlip(QStringLiteral("杭州西湖建材有限公司"), {{QStringLiteral("水泥"), 1200.5}});
    reportout::SetUpAsSystemPrinter(printer, QStringLiteral("slips"));
    DialogScript script;
    {
        // This recorder receives the job and answers with an error, which is the case of a slip
        // handed over but not taken. Its block ends before the accepting recorder is created, so
        // the two do not overlap.
        reportout::QueueRecorder refusing(QStringLiteral("The printer or class does not exist."));
        EXPECT_FALSE(PrintBill(id, nullptr, 0, 1));
        EXPECT_EQ(refusing.jobs.size(), 1);
    }
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("打印失败，请检查打印机！")});
    EXPECT_EQ(PrintCount(id), 0);
    EXPECT_EQ(LogRows(id), 0);

    reportout::QueueRecorder queue;
    EXPECT_TRUE(PrintBill(id, nullptr, 0, 1));
    ASSERT_EQ(queue.jobs.size(), 1);
    EXPECT_EQ(PrintCount(id), 1);
    EXPECT_EQ(LogRows(id), 1);
    // PdfWords reads from a path, so the recorded document goes to a file first, and close()
    // flushes it before it is read. The capitals of 1200.5 in it prove that the queue received the
    // slip's own page.
    const QString queued = out.filePath(QStringLiteral("queued.pdf"));
    QFile file(queued);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(queue.jobs.first().document);
    file.close();
    EXPECT_EQ(WordsContaining(PdfWords(queued), QStringLiteral("壹仟贰佰元伍角")).size(), 1);
}

// 999,999,999.99 needs nine boxes from 元 to 亿 plus 角 and 分. 1,234,567,890 has ten digits before
// the point, so its leading digit would have no box and the slip is refused as a whole instead of
// printed short.
TEST_F(PrintBillTest, AnAmountAboveTheFormsHighestBoxIsNeverPrinted)
{
    // The shipped forms draw the boxes 分 up to 亿: 999,999,999.99 fits, one more digit does not.
    const qint64 fits = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("设备"), 999999999.99}});
    const qint64 tooLong = StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("设备"), 1234567890.0}});
    const QString code = Scalar(QStringLiteral("select billcode from ss_sale where saleid=?1"), {tooLong}).toString();
    DialogScript script;
    EXPECT_TRUE(PrintBill(fits, nullptr, 0, 1));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_FALSE(PrintBill(tooLong, nullptr, 0, 1));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据【%1】的金额超出打印样式的金额格数，无法打印！").arg(code)});
    // One slip that does not fit refuses the whole merged job, although the other one in it fits.
    // The count of fits therefore stays at 1, from its own print above.
    EXPECT_EQ(PrintSelectedBills({tooLong, fits}, 1).failure, script.lastText()) << "a merged job refuses it too";
    EXPECT_EQ(PrintCount(fits), 1);
    EXPECT_EQ(PrintCount(tooLong), 0);
    EXPECT_EQ(LogRows(tooLong), 0);
}

// The boxes an amount needs are counted on the amount as they hold it: 9999999.995 at three
// decimals is 10000000.00 there, so its leading 1 needs the 千万 box.
TEST_F(PrintBillTest, AnAmountRoundedUpIntoAHigherBoxNeedsThatBox)
{
    // Changing a copy of the current settings keeps the rest of what the fixture published, such
    // as the unit sign before the highest digit.
    SystemSettings settings = CurrentSettings();
    settings.AmountDecimals = 3;
    PublishSettings(settings);
    // The shipped form without its 千万 and 亿 boxes.
    QFile form(QDir(folder.path()).filePath(QStringLiteral("Print/Sample_Payment_N.fr3")));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(form.readAll()).split(QLatin1Char('\n'));
    form.close();
    // The form is XML, where &#34; stands for a quote mark, so the patterns match 千万 and 亿 as
    // complete quoted arguments. A whole line is dropped per match, which leaves 百万 as the highest
    // box. The edit touches the copy in the temporary folder.
    lines.removeIf([](const QString &line) {
        return line.contains(QStringLiteral("&#34;千万&#34;]")) || line.contains(QStringLiteral("&#34;亿&#34;]"));
    });
    ASSERT_TRUE(form.open(QIODevice::WriteOnly | QIODevice::Truncate));
    form.write(lines.join(QLatin1Char('\n')).toUtf8());
    form.close();

    // Kind 1 is the slip without lines; with 2 as the last argument it prints on the form
    // shortened above. 9999999.994 is held as 9999999.99, seven digits up to 百万, and fits.
    // 9999999.995 becomes an eight-digit amount and does not.
    const qint64 fits = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("设备"), 9999999.994}}, 1);
    const qint64 roundsUp = StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("设备"), 9999999.995}}, 1);
    const QString code = Scalar(QStringLiteral("select billcode from ss_sale where saleid=?1"), {roundsUp}).toString();
    DialogScript script;
    EXPECT_TRUE(PrintBill(fits, nullptr, 0, 2));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_FALSE(PrintBill(roundsUp, nullptr, 0, 2));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据【%1】的金额超出打印样式的金额格数，无法打印！").arg(code)});
    EXPECT_EQ(PrintCount(roundsUp), 0);
}

TEST_F(PrintBillTest, TheTextOfAnExportedSlipIsTheTextThatWasPrinted)
{
    // 1,200.50: the capitals end in 伍角, the form reads 人民币（大写）.
    const qint64 id = StoreSlip(QStringLiteral("杭州西湖建材有限公司"), {{QStringLiteral("水泥"), 1200.5}});
    // Prepares the pages without printing them, so the export works on the same pages a print
    // would use. Both the preparation and the export report success as an empty text.
    const PreparedSlips job = PrepareSlipPrint(1, {id});
    ASSERT_EQ(job.failure, QString());
    const QString file = out.filePath(QStringLiteral("archive.pdf"));
    ASSERT_EQ(report::ExportReport(job.pages, report::ExportFormat::Pdf, file), QString());
    const QString text = ExternalToolText(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("人民币"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("壹仟贰佰元伍角"))) << text.toStdString();
    // Radicals such as U+2F08 look like ordinary characters, here 人 (U+4EBA), but a search for the
    // ordinary one does not find them. The range covers the CJK Radicals Supplement and the Kangxi
    // Radicals.
    for (const QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "a radical in place of a printed character";
    EXPECT_EQ(ExternalToolText(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("Pages:")), true) << "a whole file";
}

TEST_F(PrintBillTest, AMissingTemplateIsToldAndNothingIsRecorded)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    ASSERT_TRUE(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("Print/Sample_Payment_Y.fr3"))));
    DialogScript script;
    EXPECT_FALSE(PrintBill(id, nullptr, 0, 1));
    EXPECT_EQ(script.texts(), QStringList{MissingStyleFileText});
    EXPECT_EQ(PrintCount(id), 0);
    EXPECT_EQ(LogRows(id), 0);
    // No file at the output path shows that the job ended before anything reached the printer.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintBillTest, AStyleNamingAFileOutsideThePrintFolderCountsAsMissing)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    // The file does exist where '../outside.fr3' leads from the Print folder, so the message must
    // come from the place of the file and not from its absence.
    QFile::copy(QDir(folder.path()).filePath(QStringLiteral("Print/Sample_Payment_Y.fr3")),
                QDir(folder.path()).filePath(QStringLiteral("outside.fr3")));
    Scalar(QStringLiteral("update pr_printcfg set PrintFile='../outside.fr3' where printcfgid=1"));
    DialogScript script;
    EXPECT_FALSE(PrintBill(id, nullptr, 0, 1));
    EXPECT_EQ(script.texts(), QStringList{MissingStyleFileText});
    EXPECT_EQ(PrintCount(id), 0);
}

TEST_F(PrintBillTest, APrintThatFailsIsToldAndNotCounted)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    // The PDF cannot be created in a folder that does not exist, which makes the print itself fail
    // after the template was found.
    printer.setOutputFileName(out.filePath(QStringLiteral("no/such/folder/slip.pdf")));
    DialogScript script;
    EXPECT_FALSE(PrintBill(id, nullptr, 0, 1));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("打印失败，请检查打印机！")});
    EXPECT_EQ(PrintCount(id), 0);
    EXPECT_EQ(LogRows(id), 0);
}

TEST_F(PrintBillTest, AStyleNameWithQuotesIsLoggedAsWritten)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    // The name holds a quote, a bracket and an SQL comment sign. It reaches the log unchanged only
    // if it is passed as a value and not joined into the statement text.
    Scalar(QStringLiteral("update pr_printcfg set stylename=?1 where printcfgid=1"), {QStringLiteral("老板's 样式')--")});
    db::MemTable list;
    list.addField(QStringLiteral("saleid"), db::FieldType::Integer);
    list.addField(QStringLiteral("printqty"), db::FieldType::Integer);
    // The list row starts at 4 while the stored slip has never been printed. The 5 expected below
    // therefore comes from raising the row's own number, not from reading the slip again.
    list.loadRows({{id, 4}});
    DialogScript script;
    ASSERT_TRUE(PrintBill(id, &list, 1, 1));
    EXPECT_EQ(Scalar(QStringLiteral("select opcontent from xt_log where billid=?1 and opcontent like '【打印】%'"), {id})
                  .toString(),
              QStringLiteral("【打印】单据【老板's 样式')--】"));
    EXPECT_EQ(list.value(0, QStringLiteral("printqty")).toInt(), 5);
}

TEST_F(PrintBillTest, AMergedJobPutsTheLastSelectedSlipFirstAndRecordsEachOnce)
{
    const qint64 a = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    const qint64 b = StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("运费"), 20}});
    const qint64 c = StoreSlip(QStringLiteral("丙公司"), {{QStringLiteral("运费"), 30}});
    // Builds the pages of the three slips as one job and does not count them yet. The records are
    // written by RecordSlipPrints, which is why one call to each function leaves a count of 1 per
    // slip.
    const PreparedSlips job = PrintSelectedBills({a, b, c}, 1);
    ASSERT_EQ(job.failure, QString());
    ASSERT_EQ(job.bills.size(), 3);
    EXPECT_EQ(job.bills.first().billId, c);
    EXPECT_EQ(job.pages.pages.size(), 3);
    EXPECT_EQ(RecordSlipPrints(job, false), QString());
    for (const qint64 id : {a, b, c}) {
        EXPECT_EQ(PrintCount(id), 1);
        EXPECT_EQ(LogRows(id), 1);
    }
}

TEST_F(PrintBillTest, AMergedJobWithASlipDeletedMeanwhileGivesNoPages)
{
    const qint64 a = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    // No slip has the id 9999. The job comes back without the pages of the slip that does exist,
    // so a merged print is never partly done.
    const PreparedSlips job = PrintSelectedBills({a, 9999}, 1);
    EXPECT_FALSE(job.failure.isEmpty());
    EXPECT_TRUE(job.pages.pages.isEmpty());
    EXPECT_TRUE(job.bills.isEmpty());
}

// Works on a program folder of its own: both templates lie in Print_bak, but Print already holds a
// different Y form. After the copy that form must keep its contents, and the absent N form must
// have arrived.
TEST(DefaultTemplates, AreCopiedWhenMissingAndNeverOverAnOperatorsDesign)
{
    QTemporaryDir app;
    const QDir bak(app.filePath(QStringLiteral("Print_bak")));
    QDir().mkpath(bak.path());
    for (const QString &name : {QStringLiteral("Sample_Payment_Y.fr3"), QStringLiteral("Sample_Payment_N.fr3")}) {
        QFile file(bak.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shipped");
    }
    QDir().mkpath(app.filePath(QStringLiteral("Print")));
    QFile designed(app.filePath(QStringLiteral("Print/Sample_Payment_Y.fr3")));
    ASSERT_TRUE(designed.open(QIODevice::WriteOnly));
    designed.write("designed");
    designed.close();

    EXPECT_TRUE(CopyMissingDefaultTemplates(app.path()));
    // A file that cannot be opened reads as empty, so a template that was not copied fails the
    // comparison below.
    auto content = [&](const char *name) {
        QFile file(app.filePath(QStringLiteral("Print/") + QString::fromUtf8(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(content("Sample_Payment_Y.fr3"), "designed");
    EXPECT_EQ(content("Sample_Payment_N.fr3"), "shipped");
}

TEST_F(PrintBillTest, TheShippedStylesAreOnePerKindAndDefaultFirst)
{
    // group_concat has no order of its own, so the inner select sorts the rows by flag first. A
    // second style for a kind would add an entry to the text and fail the comparison.
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(flag||':'||PrintFile||':'||defaultstyle, ',') from "
                                    "(select * from pr_printcfg order by flag)"))
                  .toString(),
              QStringLiteral("0:Sample_Payment_Y.fr3:1,1:Sample_Payment_N.fr3:1"));
}
