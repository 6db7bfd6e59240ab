/*
 * Checks a table of texts kept per thread: numbered texts in wide and narrow form, month names,
 * operator labels and period words, loaded by language code. Almost every test works inside
 * OnNewThread, so it begins with an empty table and leaves the main thread's alone. A fill
 * replaces the language and returns the code before it, while a switch also remembers what was in
 * force, so that a restore can bring it back, nested or not. The main thread's table starts with
 * some texts already present, so the last test needs to find it as it was at startup.
 */
#include "Commun/ThreadTexts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

namespace oxbrow {
namespace {

// Runs the body on a new thread, whose table starts empty.
template <typename F> void OnNewThread(F body) {
    std::thread worker(body);
    // The join keeps the caller's locals alive for bodies that capture them by reference, as
    // [&cases] does, and lets all checks finish before the test ends.
    worker.join();
}

// The reference goes in unescaped, so an expected icon has to match the stored text in font, size
// and reference, character for character.
std::string Icon(const char* ref) {
    return std::string("<span style=\"font-family:FontAwesomeSolid;font-size:40px\">") + ref + "</span>";
}

// An unfilled table answers with empty strings instead of failing, whether a wide or narrow text,
// a month, an operator or the language code is asked for.
TEST(ThreadTexts, NewThreadIsEmptyUntilFilled) {
    OnNewThread([] {
        EXPECT_EQ(ThreadText(28), u"");
        EXPECT_EQ(ThreadTextA(167), "");
        EXPECT_EQ(ThreadMonthName(1), "");
        EXPECT_EQ(ThreadOperatorLabel(coLesserThanNum), "");
        EXPECT_EQ(CurrentThreadLanguage(), "");

        // Here the state to return to is the empty table, so the restore has to clear the French
        // texts again.
        SwitchThreadLanguage("fr");
        EXPECT_EQ(ThreadText(28), u"Oui");
        EXPECT_EQ(CurrentThreadLanguage(), "fr");

        // Back to what was in force before the switch: nothing.
        RestoreThreadLanguage();
        EXPECT_EQ(ThreadText(28), u"");
        EXPECT_EQ(CurrentThreadLanguage(), "");
    });
}

// The chain of return values is "", "fr", "de": each fill hands back the code it replaces, and the
// last one given, "it", stays current.
TEST(ThreadTexts, FillReturnsThePreviousLanguage) {
    OnNewThread([] {
        EXPECT_EQ(FillThreadTexts("fr"), "");
        EXPECT_EQ(FillThreadTexts("de"), "fr");
        EXPECT_EQ(FillThreadTexts("it"), "de");
        EXPECT_EQ(CurrentThreadLanguage(), "it");
        // The escape keeps the accented letter independent of the encoding of the source file.
        EXPECT_EQ(ThreadText(28), u"S\u00EC");
    });
}

// Codes are matched with case, so "FR" gives English just as the unlisted "es" and the empty code
// do.
TEST(ThreadTexts, CodesOtherThanFrenchGermanItalianGiveEnglish) {
    for (const char* code : {"en", "EN", "FR", "es", ""}) {
        OnNewThread([code] {
            // German goes in first so that the second fill has something to replace: if an unknown
            // code were ignored, German texts would remain and the checks below would fail.
            FillThreadTexts("de");
            FillThreadTexts(code);
            EXPECT_EQ(ThreadText(28), u"Yes") << code;
            EXPECT_EQ(ThreadMonthName(12), "December") << code;
            // The code is kept as given even when English was loaded in its place, so after "FR"
            // the current language reads "FR" while the texts are English.
            EXPECT_EQ(CurrentThreadLanguage(), code);
        });
    }
}

// Texts whose wording is fixed in every language.
TEST(ThreadTexts, FixedTextsOfEachLanguage) {
    // One expectation: the code to fill with, the number of the text and its complete narrow
    // wording.
    struct Case {
        const char* Code;
        int Number;
        const char* Text;
    };
    // Accents come in two forms that must not be mixed up: the French texts 166 and 171 use HTML
    // character references, while 137 holds the single byte E9. Placeholders such as #POPSIZE# are
    // expected unreplaced, because a fill only loads the wording.
    const Case cases[] = {
        {"en", 1, "Field "},
        {"en", 157, "Population: #POPSIZE#"},
        {"en", 166, "Previous Page"},
        {"en", 167, "Next Page"},
        {"en", 168, "Close and Save Answers"},
        {"en", 169, "Print Questionnaire"},
        {"en", 170, "Goto Page"},
        {"en", 171, "Download"},
        {"en", 96, "Select/Unselect All"},
        {"en", 116, "Note: More than 20% of the table cells have a value of less than 5. \r\n"},
        {"en", 125,
         "The answer to the \"#QUANTI\" variable is influenced by the answer to the \"#QUALIT\" variable.\r\n"
         "The dependence hypothesis is accepted at the #RISK% threshold.\r\n"
         "The ANOVA score is #SCORE for a degree of freedom of #DDL. "
         "The probability of committing the alpha error is #ALPHA%.\r\n"},
        {"en", 126,
         "The answer to the \"#QUANTI\" variable is not influenced by the answer to the \"#QUALIT\" "
         "variable.\r\n"
         "The dependence hypothesis is rejected at the #RISK% threshold.\r\n"
         "The ANOVA score is #SCORE for a degree of freedom of #DDL. "
         "The probability of committing the alpha error is #ALPHA%.\r\n"},
        {"en", 128,
         "Dependence between the two variables is not significant:\r\n"
         "The dependence hypothesis is rejected at a threshold of #RISK%.\r\n"
         "The correlation coefficient is #SCORE. The relationship between the two variables is #RELATION;\r\n"
         "The probability of committing the alpha error is #ALPHA%.\r\n"
         "The linear regression line is: \r\n"},
        {"fr", 157, "Population: #POPSIZE#"},
        {"fr", 166, "Page Pr&eacute;c&eacute;dente"},
        {"fr", 167, "Page Suivante"},
        {"fr", 168, "Valider le formulaire"},
        {"fr", 169, "Imprimer le formulaire "},
        {"fr", 170, "Aller vers page"},
        {"fr", 171, "T&eacute;l&eacute;chargement"},
        {"fr", 137, "Droite de r\xE9gression"},
        {"fr", 165, "Vue globale"},
        {"de", 157, "Population: #POPSIZE#"},
        {"de", 166, "Vorherige Seite"},
        {"de", 167, "N&auml;chste Seite"},
        {"de", 168, "Schliessen und Antworten speichern"},
        {"de", 169, "Fragebogen drucken"},
        {"de", 170, "Go to page"},
        {"de", 171, "Herunterladen"},
        {"de", 137, "Lineare Regressionslinie"},
        {"de", 165, "Globale Sichte"},
        {"it", 157, "Popolazione: #POPSIZE#"},
        {"it", 166, "Pagina precedente"},
        {"it", 167, "Pagina successiva"},
        {"it", 168, "Chiudi e salva le riposte"},
        {"it", 169, "Stampa il questionario"},
        {"it", 170, "Go to page"},
        {"it", 171, "Download"},
        {"it", 137, "Linea di regressione lineare"},
        {"it", 165, "Vista globale"},
    };
    OnNewThread([&cases] {
        // The table is filled again for each row, even when the language stays the same, so rows
        // can be added or reordered freely.
        for (const Case& c : cases) {
            FillThreadTexts(c.Code);
            EXPECT_EQ(ThreadTextA(c.Number), c.Text) << c.Code << " " << c.Number;
        }
    });
}

// Only the start of text 140 is fixed per language. The rest has to exist, but its wording is left
// open.
TEST(ThreadTexts, CreditLineNamesTheMakerInEveryLanguage) {
    // The starts are strings so that their length can set how much of the text is compared. An
    // accented letter is one byte here, so the English and French starts both have 20 characters.
    const std::pair<const char*, std::string> starts[] = {
        {"en", "Powered by Zorvex - "},
        {"fr", "G\xE9n\xE9r\xE9 par Zorvex - "},
        {"de", "Auf der Grundlage Zorvex - "},
        {"it", "Powered by Zorvex - "},
    };
    OnNewThread([&starts] {
        for (const auto& [code, start] : starts) {
            FillThreadTexts(code);
            const std::string& credit = ThreadTextA(140);
            // When the text is shorter than the start, substr returns what there is instead of
            // throwing, and the comparison fails normally.
            EXPECT_EQ(credit.substr(0, start.size()), start) << code;
            // Strictly greater, so a text that stops right after the dash is refused.
            EXPECT_GT(credit.size(), start.size()) << code;
        }
    });
}

// The same number read both ways gives the same letters in two encodings: the accented e of text 2
// is the unit U+00E9 in the wide form and the byte E9 in the narrow one.
TEST(ThreadTexts, WideTextsCarryAccentsAsUnicode) {
    OnNewThread([] {
        FillThreadTexts("fr");
        EXPECT_EQ(ThreadText(2), u"Nom Pr\u00E9nom");
        EXPECT_EQ(ThreadTextA(2), "Nom Pr\xE9nom");
        FillThreadTexts("de");
        EXPECT_EQ(ThreadText(38), u"Au\u00DFerhalb der Quote");
    });
}

TEST(ThreadTexts, MonthsOperatorsAndPeriods) {
    OnNewThread([] {
        FillThreadTexts("en");
        EXPECT_EQ(ThreadMonthName(1), "January");
        EXPECT_EQ(ThreadMonthName(12), "December");
        EXPECT_EQ(ThreadOperatorLabel(coEqual), "equal");
        EXPECT_EQ(ThreadOperatorLabel(coDifferent), "different");
        EXPECT_EQ(ThreadOperatorLabel(coContain), "contain");
        EXPECT_EQ(ThreadOperatorLabel(coDoesNotContain), "not contain");
        EXPECT_EQ(ThreadOperatorLabel(coContainedIN), "is contained in");
        EXPECT_EQ(ThreadOperatorLabel(coNOTContainedIN), "is not contained in");
        // Some operators have no label even in a filled table, so an empty label does not prove
        // that the thread was never filled.
        EXPECT_EQ(ThreadOperatorLabel(GreaterThan), "");
        EXPECT_EQ(ThreadOperatorLabel(coFakeBetweenNumEX), "");

        // The period words in each language.
        const char* periods[4][3] = {{"semester", "quarter", "week"},
                                     {"semestre", "trimestre", "semaine"},
                                     {"semester", "trimester", "woche"},
                                     {"semestre", "trimestre", "settimana"}};
        // The order has to match the rows of periods, because l indexes both arrays.
        const char* codes[4] = {"en", "fr", "de", "it"};
        for (int l = 0; l < 4; ++l) {
            FillThreadTexts(codes[l]);
            EXPECT_EQ(ThreadPeriodName(1), periods[l][0]) << codes[l];
            EXPECT_EQ(ThreadPeriodName(2), periods[l][1]) << codes[l];
            // The column is not the period number: the third word, such as "week", belongs to
            // period 4. Period 3 is not compared here.
            EXPECT_EQ(ThreadPeriodName(4), periods[l][2]) << codes[l];
            // The numeric operators are HTML character references in every language.
            EXPECT_EQ(ThreadOperatorLabel(coLesserThanNum), "&lt;");
            EXPECT_EQ(ThreadOperatorLabel(coLesserOrEqualThanNum), "&le;");
            EXPECT_EQ(ThreadOperatorLabel(coGreaterThanNum), "&gt;");
            EXPECT_EQ(ThreadOperatorLabel(coGreaterOrEqualThanNum), "&ge;");
            EXPECT_EQ(ThreadOperatorLabel(coEqualNum), "=");
            EXPECT_EQ(ThreadOperatorLabel(coDifferentNum), "&ne;");
        }
        // The loop ended on Italian already; filling again keeps these checks independent of the
        // order of the codes.
        FillThreadTexts("it");
        EXPECT_EQ(ThreadMonthName(3), "Marzo");
        EXPECT_EQ(ThreadPeriodName(0), "anno");
    });
}

// The table is filled first, so the empty results come from the numbers being out of range and not
// from missing texts. Most of them lie right at the edge, such as 0 and 172 for texts that run
// from 1 to 171.
TEST(ThreadTexts, OutOfRangeReadsAreEmpty) {
    OnNewThread([] {
        FillThreadTexts("en");
        EXPECT_EQ(ThreadText(0), u"");
        EXPECT_EQ(ThreadText(172), u"");
        EXPECT_EQ(ThreadTextA(-1), "");
        EXPECT_EQ(ThreadMonthName(0), "");
        EXPECT_EQ(ThreadMonthName(13), "");
        EXPECT_EQ(ThreadOperatorLabel(coUndefined), "");
        EXPECT_EQ(ThreadPeriodName(5), "");
    });
}

// Every language sets every text but 58, and its statistical texts keep the placeholders
// that the tests replace.
TEST(ThreadTexts, EveryLanguageIsComplete) {
    OnNewThread([] {
        // English is the reference for which placeholders a text carries. It is copied out before
        // the loop because each later fill replaces the table.
        FillThreadTexts("en");
        // One slot more than there are texts, so that a text's number is also its index; slot 0
        // stays unused.
        std::string english[ThreadTextCount + 1];
        for (int n = 1; n <= ThreadTextCount; ++n)
            english[n] = ThreadTextA(n);
        for (const char* code : {"en", "fr", "de", "it"}) {
            FillThreadTexts(code);
            for (int n = 1; n <= ThreadTextCount; ++n) {
                if (n == 58) {
                    // Empty because this is a new thread and none of the four fills sets the text.
                    // On the main thread it has a value from the start.
                    EXPECT_EQ(ThreadText(n), u"") << code;
                    continue;
                }
                EXPECT_FALSE(ThreadTextA(n).empty()) << code << " " << n;
                // The lengths agree as long as each letter takes one byte in the narrow form and
                // one UTF-16 unit in the wide one. A letter stored as several bytes would break
                // this.
                EXPECT_EQ(ThreadText(n).size(), ThreadTextA(n).size()) << code << " " << n;
                // The two variable placeholders are searched together with their quotation marks,
                // so a translation that drops the quotes fails as well.
                for (const char* p : {"#RISK%", "#SCORE", "#DDL", "#ALPHA%", "\"#QUANTI\"", "\"#QUALIT\"",
                                      "#RELATION", "#POPSIZE#"}) {
                    // The comparison works both ways: a translation fails when it loses a
                    // placeholder and also when it has one that English lacks. Only presence
                    // counts, not how often or where it occurs.
                    const bool inEnglish = english[n].find(p) != std::string::npos;
                    EXPECT_EQ(ThreadTextA(n).find(p) != std::string::npos, inEnglish)
                        << code << " " << n << " " << p;
                }
            }
            // Months run from 1 up to and including their count, whereas periods run from 0 to one
            // below theirs.
            for (int m = 1; m <= ThreadMonthCount; ++m)
                EXPECT_FALSE(ThreadMonthName(m).empty()) << code << m;
            for (int p = 0; p < ThreadPeriodCount; ++p)
                EXPECT_FALSE(ThreadPeriodName(p).empty()) << code << p;
        }
    });
}

// If the threads shared one table, the later fill would overwrite the earlier one and at least one
// reader would see the wrong language.
TEST(ThreadTexts, TwoThreadsReadTheirOwnLanguageAtTheSameTime) {
    std::latch bothFilled(2);
    std::atomic<int> mismatches{0};
    // The latch and the counter are captured by reference, which holds because both threads are
    // joined before the test returns.
    auto reader = [&](const char* code, const std::string& next, const char* march) {
        FillThreadTexts(code);
        // Neither thread reads before both have filled; otherwise one could finish all its reads
        // before the other's fill and prove nothing.
        bothFilled.arrive_and_wait();
        for (int i = 0; i < 2000; ++i) {
            // A round adds at most one mismatch, however many of the three reads are wrong.
            if (ThreadTextA(167) != next || ThreadMonthName(3) != march || CurrentThreadLanguage() != code) {
                ++mismatches;
            }
        }
    };
    std::thread french(reader, "fr", "Page Suivante", "Mars");
    std::thread german(reader, "de", "N&auml;chste Seite", "M\xE4rz");
    french.join();
    german.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Switches nest like a stack. With Italian in force, switching to French and then German makes the
// first restore return to French and the second to Italian.
TEST(ThreadTexts, RestoreGoesBackToTheLanguageBeforeTheMatchingSwitch) {
    OnNewThread([] {
        FillThreadTexts("it");
        SwitchThreadLanguage("fr");
        SwitchThreadLanguage("de");
        EXPECT_EQ(ThreadTextA(167), "N&auml;chste Seite");
        RestoreThreadLanguage();
        EXPECT_EQ(ThreadTextA(167), "Page Suivante");
        EXPECT_EQ(CurrentThreadLanguage(), "fr");
        RestoreThreadLanguage();
        EXPECT_EQ(ThreadTextA(167), "Pagina successiva");
        EXPECT_EQ(CurrentThreadLanguage(), "it");
        // A restore without a pending switch changes nothing.
        RestoreThreadLanguage();
        EXPECT_EQ(CurrentThreadLanguage(), "it");
        EXPECT_EQ(ThreadTextA(167), "Pagina successiva");
    });
}

TEST(ThreadTexts, RestoreUndoesFillsMadeInsideTheSwitch) {
    OnNewThread([] {
        FillThreadTexts("fr");
        // Same language: nothing to fill, but the pair still brackets the output.
        SwitchThreadLanguage("fr");
        // A plain fill does not touch what the switch remembered, so the restore below drops
        // German and brings back French.
        EXPECT_EQ(FillThreadTexts("de"), "fr");
        RestoreThreadLanguage();
        EXPECT_EQ(CurrentThreadLanguage(), "fr");
        EXPECT_EQ(ThreadText(28), u"Oui");

        // This call pairs with a restore just as a switch does: it loads English here, and the
        // restore after it returns to French.
        UseInterfaceLanguageTexts();
        EXPECT_EQ(ThreadText(28), u"Yes");
        RestoreThreadLanguage();
        EXPECT_EQ(ThreadText(28), u"Oui");
    });
}

TEST(ThreadTexts, SwitchObjectRestoresWhenAnExceptionLeavesItsScope) {
    OnNewThread([] {
        FillThreadTexts("it");
        try {
            // The object's restore takes place while the exception unwinds the try block, so
            // Italian is back before the handler is entered.
            TThreadLanguageSwitch french("fr");
            EXPECT_EQ(ThreadTextA(167), "Page Suivante");
            throw std::runtime_error("page failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(CurrentThreadLanguage(), "it");
        EXPECT_EQ(ThreadTextA(167), "Pagina successiva");
        // No switch is left pending: a further restore changes nothing.
        FillThreadTexts("de");
        // Had the object left its switch pending, this restore would bring back Italian in place
        // of German.
        RestoreThreadLanguage();
        EXPECT_EQ(CurrentThreadLanguage(), "de");
    });
}

TEST(ThreadTexts, TextSetByNoFillStaysEmptyOnOtherThreads) {
    OnNewThread([] {
        for (const char* code : {"en", "fr", "de", "it"}) {
            FillThreadTexts(code);
            EXPECT_EQ(ThreadText(58), u"") << code;
        }
    });
}

// The only test that reads the main thread's table; it leaves it as it found it.
TEST(ThreadTexts, MainThreadStartsWithTheInterfaceResourceTexts) {
    // The code is empty although texts are present, because no fill has loaded them.
    EXPECT_EQ(CurrentThreadLanguage(), "");
    EXPECT_EQ(ThreadTextA(79), Icon("&#xf108;"));
    EXPECT_EQ(ThreadTextA(80), Icon("&#xf3fa;"));
    EXPECT_EQ(ThreadTextA(83), Icon("&#xf3cd;"));
    EXPECT_EQ(ThreadText(43), u"Invalid e-mail address");
    EXPECT_EQ(ThreadText(44), u"Mobile phone invalid");
    EXPECT_EQ(ThreadText(6), u"E-mail");
    EXPECT_EQ(ThreadText(23), u"Has Responded");
    EXPECT_EQ(ThreadText(28), u"Yes");
    EXPECT_EQ(ThreadTextA(141), "Semester ");
    EXPECT_EQ(ThreadText(58), u"Analysis Item Update");
    // Not every number has an initial text, so an empty read on the main thread is normal before
    // the first fill.
    EXPECT_EQ(ThreadText(46), u"");
    EXPECT_EQ(ThreadText(48), u"");
    EXPECT_EQ(ThreadText(8), u"");
    EXPECT_EQ(ThreadTextA(167), "");
    EXPECT_EQ(ThreadMonthName(1), "");

    // The restore cannot simply fill again by code: the code in force is empty, and filling with
    // that gives English. The icons have to come back from what the switch kept.
    SwitchThreadLanguage("en");
    EXPECT_EQ(ThreadText(79), u"Desktop");
    EXPECT_EQ(ThreadText(80), u"Tablet");
    EXPECT_EQ(ThreadText(83), u"Phone");
    // Differs from the initial text only in its first letter, which is enough to show that the
    // fill replaced it.
    EXPECT_EQ(ThreadText(6), u"e-mail");
    // No fill sets this text, so the initial one remains visible under English.
    EXPECT_EQ(ThreadText(58), u"Analysis Item Update");
    EXPECT_EQ(ThreadMonthName(1), "January");
    RestoreThreadLanguage();

    EXPECT_EQ(ThreadTextA(79), Icon("&#xf108;"));
    // The restore also removes what English added: the months had no names before the switch.
    EXPECT_EQ(ThreadMonthName(1), "");
    EXPECT_EQ(CurrentThreadLanguage(), "");
}

} // namespace
} // namespace oxbrow
