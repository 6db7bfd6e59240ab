// The survey of the survey-run checks, built in code: survey 12 "Pets and colours" in English and French,
// with its campaign 3 (no statuses) and four pages:
//   10: a single choice (1: 101 yes, 102 no), an open text (2: 201) and a number from 0 to 20
//       (3: 301), with "next";
//   20: an upload (4: 401), only for respondents who answered "yes", with "previous" and "next";
//   30: check boxes (5: 501, 502) and 40: a select2 combo (6: list 601, options 602 to 604, one with
//       quotes in its text), the two in one random rotation group, each with "previous", "next" and
//       "finish".
// Texts have the ids 100 x question + position (the title 100 x question); the buttons show their
// names ("Back", "Next", "Finish": pictures 2, 3 and 4, SVG); picture 1 is a PNG.
#pragma once
#include <memory>

namespace oxbrow {

class TSurvey;

// Every survey of these fixtures is in two languages, each text in both: English, keyed "1" (ISO
// code "en", the default), and French, keyed "2" (ISO code "fr"), the language of respondents
// whose address-book field 1 is "fr".
inline constexpr const char* SurveyRunEnglishKey = "1";
inline constexpr const char* SurveyRunFrenchKey = "2";
inline constexpr int SurveyRunLanguageField = 1;

// How the survey is stored: as the current model keeps it; as a document older than model version
// 610, its languages kept under their codes "en" and "fr" and its texts keyed by them; or as a
// version 100 document, without languages, its texts English single-language lines (the model
// upgrade gives it English, under a key of its own).
enum class TSurveyRunForm { Current, Before610, Version100 };

// The survey as the client holds it (brought to the current model); in an older form, as that
// form stored it, for the program that loads it to bring it to the current model.
std::unique_ptr<TSurvey> BuildSurveyRunSurvey(TSurveyRunForm form = TSurveyRunForm::Current);

// The live-reply survey, under the same ids (survey 12, campaign 3), with two pages:
//   10: an open text "Your name?" (1: 101), with "next";
//   20: a text showing the answer to question 1 (a merge field), a single choice (2: 201 yes,
//       202 no), an open text (3: 301) enabled only when "yes" is chosen, a text showing the
//       answer to question 3, with "previous" and "finish".
// The merge fields and the condition make the page ask the server for its live reply.
std::unique_ptr<TSurvey> BuildLiveReplySurvey();

// The respondent-text survey, under the same ids, titled "Café ☕" (marked UTF-8), with
// two pages:
//   10: open texts "Your name?" (1: 101), "Your town?" (2: 201), "Your story" (3: 301) and a text
//       area "More of it" (4: 401), with "print" and "next";
//   20: texts showing the answers to questions 1 to 4 (merge fields), a select2 combo (5: list
//       501, options 502 "Rouge" and 503 "Bleu"), with "previous" and "finish"; its head script
//       sets `headNote` to "Été" and, through jQuery "$" once the page is ready, `designerList` to
//       the number of lists of id "Id_5_501" (1).
//       Page 20 also holds three texts ("Link 1 <b> & \"q\"" to "Link 3 ...") and three pictures
//       linked to the addresses below, in that order.
std::unique_ptr<TSurvey> BuildPageTextSurvey();
// One address stored in the code page, marked, and in ASCII; in the page they are
// "http://x.org/caf%C3%A9?f=cp&x=1", "http://x.org/caf%C3%A9?f=mk&x=1" and "http://x.org/cafe?f=as&x=1".
inline constexpr const char* PageTextLinkAddresses[] = {"http://x.org/caf\xE9?f=cp&x=1",
                                                        "\x07http://x.org/caf\xC3\xA9?f=mk&x=1",
                                                        "http://x.org/cafe?f=as&x=1"};

// The mixed-widget survey, under the same ids, with two pages:
//   10: widgets of both script libraries: a drag-and-drop ranking (50: cards 51 "Cats" and 52
//       "Dogs", options 511, 512 and 521, 522 for ranks 1 and 2), a slider (20: positions 201 to
//       205), a star rating (23: values 1 to 5 as answers 231 to 235, container 239), a select2
//       combo (6: list 601, options 602 to 604) and a text longer than its place, with "next";
//   20: a text and a star rating (24: values 1 to 3 as answers 241 to 243, container 249), without
//       any widget of Prototype, with "previous" and "finish"; its head script calls jQuery "$" and
//       sets `designerStars` to the number of rating elements (1).
std::unique_ptr<TSurvey> BuildMixedWidgetSurvey();

// The print survey, under the same ids, titled "Printed answers", with two pages:
//   10: an open text (2: 201), the download of document 77 ("leaflet.txt", text/plain, holding
//       PrintSurveyLeafletText), a print button (the block that opens the printable pages in a
//       window of their own) and "next";
//   20: check boxes (5: 501, 502), with "previous" and "finish".
inline constexpr const char* PrintSurveyLeafletText = "Opening hours: 9 to 5.\nClosed on Sundays.\n";
// The French respondent's leaflet (document 78, "brochure.txt").
inline constexpr const char* PrintSurveyFrenchLeafletText = "Ouvert de 9 h \xC3\xA0 17 h.\nFerm\xC3\xA9 le dimanche.\n";
std::unique_ptr<TSurvey> BuildPrintSurvey();

} // namespace oxbrow
