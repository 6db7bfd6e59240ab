/*
 * Checks the HTML that WriteHTMLTable gives for small tables, and how ColorToHex turns colour
 * numbers held as text into hex colours. AddRow fills a keyed collection with rows of cells; notes
 * and an error text go into the same collection under their own keys, as string objects instead of
 * rows. Two tests compare the whole output, so a changed blank or line end fails them, while the
 * wrapping and encoding tests look for one fragment. Cell text comes either in the code page or,
 * after a leading 0x07 byte, in UTF-8; the HTML is UTF-8 for both.
 */
#include "reporting/ReportTables.h"

#include <gtest/gtest.h>

#include <string>

#include "Commun/Boxes.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"

namespace oxbrow {
namespace {

// The row is handed over as a raw pointer and nothing here deletes it, so the table has to own its
// entries, as collections made with 1 do.
void AddRow(TObjectCollection& table, std::string key, TStringList cells) {
    auto* row = new TReportTableRow();
    row->Cells = std::move(cells);
    table.Add(std::move(key), row);
}

// Red is the lowest byte of the number and blue the third, so the bytes come out reversed:
// 16771276 is 0xFFE8CC and gives #CCE8FF. The first two system colours are the same 32 bits,
// 0xFF000008, written signed and unsigned. Text that is no number, and 16777216, one past the
// largest 24-bit value, give white.
TEST(ReportTablesTest, ColorTextToHex) {
    const struct {
        const char* text;
        const char* hex;
    } cases[] = {{"16771276", "#CCE8FF"}, {"10346495", "#FFDF9D"}, {"255", "#FF0000"}, {"0", "#000000"},
                 {"blue", "#FFFFFF"},     {"", "#FFFFFF"},         {"-1", "#FFFFFF"},
                 // system colours, signed or not: window text and button face
                 {"-16777208", "#000000"}, {"4278190088", "#000000"}, {"-16777201", "#F0F0F0"},
                 {"16777216", "#FFFFFF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToHex(std::string_view(c.text)), c.hex) << c.text;
    }
}

// A frequency table with a marked count, a short row, the population and test notes, weighted.
TEST(ReportTablesTest, WritesRowsMarksAndNotes) {
    // The expected "* Adjusted" is English, so the language is set before the table is written.
    TThreadLanguageSwitch english{"en"};
    TObjectCollection table(1);
    AddRow(table, "0", {"Labels", "Number of answers", "Percentages"});
    AddRow(table, "1", {"Caf\xE9", "2", "66.67 %"});
    // The 0x07 byte itself is not written out. In the second cell the colour mark moves into the
    // cell's style, and the blank before it stays in the text.
    AddRow(table, "2", {"\x07<No> \"x\"", "1 #16771276", "33.33 %"});
    // One cell where the first row has three: the output is filled up with two plain cells that
    // have neither width nor class.
    AddRow(table, "3", {"Other"});
    // The line end in the text gives one break and the end of the note another, hence two in the
    // expected HTML.
    table.Add("RSCOUNT", new TStringObject(u"3 respondents\r\n"));
    // A colour mark in a note colours the word before it, not the whole note.
    table.Add("TEST", new TStringObject(u"A <is> significantly higher #16771276 than B, which is lower #10346495 here"));

    const std::string html = WriteHTMLTable(100, table, true, "center", "table_data", 1, 1);
    // Three columns share 100 percent, so each gets 33. Here numericCell appears on the given
    // cells outside the first row and the first column.
    const std::string expected =
        "<table width=\"100%\" align=\"center\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">\r\n"
        "   <tr class=\"\">\r\n"
        "       <td width=\"33%\" class=\"\">&nbsp;Labels</td>\r\n"
        "       <td width=\"33%\" class=\"\">&nbsp;Number of answers</td>\r\n"
        "       <td width=\"33%\" class=\"\">&nbsp;Percentages</td>\r\n"
        "   </tr>\r\n"
        "   <tr class=\"\">\r\n"
        "       <td width=\"33%\" class=\"\">&nbsp;Caf\xC3\xA9</td>\r\n"
        "       <td width=\"33%\" class=\" numericCell\">&nbsp;2</td>\r\n"
        "       <td width=\"33%\" class=\" numericCell\">&nbsp;66.67 %</td>\r\n"
        "   </tr>\r\n"
        "   <tr class=\"\">\r\n"
        "       <td width=\"33%\" class=\"\">&nbsp;&lt;No&gt; &quot;x&quot;</td>\r\n"
        "       <td width=\"33%\" class=\" numericCell\" style=\"background-color:#CCE8FF\">&nbsp;1 </td>\r\n"
        "       <td width=\"33%\" class=\" numericCell\">&nbsp;33.33 %</td>\r\n"
        "   </tr>\r\n"
        "   <tr class=\"\">\r\n"
        "       <td width=\"33%\" class=\"\">&nbsp;Other</td>\r\n"
        "<td>&nbsp;</td>\r\n"
        "<td>&nbsp;</td>\r\n"
        "   </tr>\r\n"
        "</table>\r\n"
        "<div class=\"\"> * Adjusted</div>"
        "<div class=\"\"> 3 respondents<br /><br /></div>"
        "<div class=\"\"> A &lt;is&gt; significantly <b><font color=\"#CCE8FF\">higher</font></b> than B, which is "
        "<b><font color=\"#FFDF9D\">lower</font></b> here<br /></div>";
    EXPECT_EQ(html, expected);
}

// A width of -1, the alignment "middle" and an empty class name each leave their attribute out. A
// row without cells still gives an empty table row, and the error text follows the table in the
// same form as a note.
TEST(ReportTablesTest, ErrorTableAndOptionalAttributes) {
    TObjectCollection table(1);
    AddRow(table, "", {});
    table.Add("ERROR", new TStringObject(u"The table is too large"));
    EXPECT_EQ(WriteHTMLTable(-1, table, false, "middle", "", -1, -1),
              "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n"
              "   <tr class=\"\">\r\n"
              "   </tr>\r\n"
              "</table>\r\n"
              "<div class=\"\"> The table is too large<br /></div>");
}

TEST(ReportTablesTest, LongCellsWrapAt120Characters) {
    TObjectCollection table(1);
    AddRow(table, "0", {std::string(300, 'a')});
    // A line of 150 accented letters, in the code page and marked: cut after 120 characters,
    // never inside one.
    std::string codePage, marked = "\x07", letters;
    for (int i = 0; i < 150; ++i) {
        codePage += "\xE9";
        marked += "\xC3\xA9";
        letters += "\xC3\xA9";
    }
    AddRow(table, "1", {codePage});
    AddRow(table, "2", {marked});
    const std::string html = WriteHTMLTable(-1, table, false, "", "", 0, 0);
    const std::string a120(120, 'a');
    EXPECT_NE(html.find("&nbsp;" + a120 + "<BR>\r\n&nbsp;" + a120 + "<BR>\r\n&nbsp;" + std::string(60, 'a') + "</td>"),
              std::string::npos)
        << html;
    // The cut counts characters, not bytes: 120 letters of two bytes each are the first 240 bytes,
    // and the other 30 letters follow on the second line.
    const std::string wrapped = "&nbsp;" + letters.substr(0, 240) + "<BR>\r\n&nbsp;" + letters.substr(240) + "</td>";
    const size_t first = html.find(wrapped);
    // This has to stop the test: npos + 1 is 0, so the search below would otherwise start again
    // from the beginning.
    ASSERT_NE(first, std::string::npos) << html;
    EXPECT_NE(html.find(wrapped, first + 1), std::string::npos) << "the marked line: " << html;
}

// A cell of several lines is one stored text: marked, every line of it is UTF-8 (and its quotes and
// angle brackets entities); in the code page, every line is converted once.
TEST(ReportTablesTest, EveryLineOfACellIsReadInTheCellsEncoding) {
    // CR LF and a lone LF both split a line. The code page bytes 0xFC and 0x80 must give the same
    // UTF-8 as the marked cell, two bytes and three.
    const struct {
        const char* Name;
        std::string Cell;
        std::string Html;
    } cases[] = {
        {"marked", "\x07Zeile 1 <b>\r\nZeile 2 \xC3\xBC\nZeile 3 \xE2\x82\xAC",
         "&nbsp;Zeile 1 &lt;b&gt;<BR>\r\n&nbsp;Zeile 2 \xC3\xBC<BR>\r\n&nbsp;Zeile 3 \xE2\x82\xAC</td>"},
        {"code page", "Zeile 1\r\nZeile 2 \xFC\nZeile 3 \x80",
         "&nbsp;Zeile 1<BR>\r\n&nbsp;Zeile 2 \xC3\xBC<BR>\r\n&nbsp;Zeile 3 \xE2\x82\xAC</td>"},
        {"ASCII", "one\r\ntwo", "&nbsp;one<BR>\r\n&nbsp;two</td>"},
    };
    for (const auto& c : cases) {
        TObjectCollection table(1);
        AddRow(table, "0", {c.Cell});
        const std::string html = WriteHTMLTable(-1, table, false, "", "", 0, 0);
        EXPECT_NE(html.find(c.Html), std::string::npos) << c.Name << ": " << html;
    }
}

} // namespace
} // namespace oxbrow
