/*
 * Builds five complete surveys in memory, with fixed ids, places and texts. Each builder starts
 * with NewSurvey, which adds the languages and pictures, fills its pages through the shared
 * helpers, hangs them in the logic tree and ends with FinishSurvey, which adds the campaign and,
 * for the current form, upgrades and publishes the survey. gForm decides how texts and languages
 * are stored, so it must keep one value from NewSurvey until FinishSurvey returns. Conditions,
 * merge fields, rotation groups and head scripts name questions, answers and pages by number, so
 * an id changed in one place has to be changed in the others.
 */
#include "tests/surveyrun/SurveyRunFixture.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/Documents.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/DnDItems.h"
#include "items/DnDQuestions.h"
#include "items/DrawingItem.h"
#include "items/ImageContainers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/LinkButtons.h"
#include "items/LaterQuestions.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "items/ItemSupport.h"
#include "items/PageBlocks.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/SimpleQuestions.h"
#include "items/UploadItems.h"
#include "items/TextItem.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/UserAccountBackup.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/RandomRotatePages.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"

namespace oxbrow {

namespace {

// Image id of the stock question picture that NewSurvey loads. Picture links, the slider's images
// and the leaflet link show it, while the navigation buttons take the ids from 2 up.
constexpr int32_t ButtonPicture = 1;

// The French of every text of the fixtures: each survey is served with all its texts in both
// languages.
const std::map<std::string, std::string>& FrenchTexts() {
    // The key is the exact English text, and SetText throws for one that is not listed, so a new
    // text in a fixture needs its line here first. Some literals are split after "\xA9" because a
    // hex escape takes in every hex digit that follows: an "f" or "e" next to it would become part
    // of the escape. Before a space no split is needed.
    static const std::map<std::string, std::string> texts{
        {"", ""},
        {"#answer#", "#answer#"},
        {"Do you keep a pet?", "Avez-vous un animal ?"},
        {"Yes", "Oui"},
        {"No", "Non"},
        {"Its name?", "Son nom ?"},
        {"How many hours a day?", "Combien d'heures par jour ?"},
        {"A photo of your pet", "Une photo de votre animal"},
        {"What do you like?", "Qu'aimez-vous ?"},
        {"Walks", "Les promenades"},
        {"Games", "Les jeux"},
        {"Your favourite colour?", "Votre couleur pr\xC3\xA9" "f\xC3\xA9r\xC3\xA9" "e ?"},
        {"Red", "Rouge"},
        {"Sky \"blue\"", "Bleu \"ciel\""},
        {"Green", "Vert"},
        {"Your name?", "Votre nom ?"},
        {"Do you have a favourite colour?", "Avez-vous une couleur pr\xC3\xA9" "f\xC3\xA9r\xC3\xA9" "e ?"},
        {"Which one?", "Laquelle ?"},
        {"Your town?", "Votre ville ?"},
        {"Your story", "Votre histoire"},
        {"More of it", "La suite"},
        {"Your colour?", "Votre couleur ?"},
        {"Rouge", "Rouge"},
        {"Bleu", "Bleu"},
        {"Link 1 <b> & \"q\"", "Lien 1 <b> & \"q\""},
        {"Link 2 <b> & \"q\"", "Lien 2 <b> & \"q\""},
        {"Link 3 <b> & \"q\"", "Lien 3 <b> & \"q\""},
        {"Rank the pets", "Classez les animaux"},
        {"Cats", "Les chats"},
        {"Dogs", "Les chiens"},
        {"First", "Premier"},
        {"Second", "Second"},
        {"How much?", "Combien ?"},
        {"1", "1"},
        {"2", "2"},
        {"3", "3"},
        {"4", "4"},
        {"5", "5"},
        {"How good?", "Quelle qualit\xC3\xA9 ?"},
        {"A note that needs many more lines than the twenty pixels it was given on the page.",
         "Une note qui demande bien plus de lignes que les vingt pixels qu'on lui a donn\xC3\xA9s sur la page."},
        {"Thank you", "Merci"},
        {"How was it?", "Comment c'\xC3\xA9tait ?"},
        {"The leaflet", "La brochure"},
    };
    return texts;
}

// The stored form of the survey being built.
TSurveyRunForm gForm = TSurveyRunForm::Current;

// A text in both languages, keyed by the languages' keys (the codes before model version 610);
// the French marked as UTF-8 when it holds more than ASCII. A version 100 document holds the
// English lines alone, in the text's single-language lines.
void SetText(TDrawingItem& item, int32_t id, const std::string& text) {
    // An item without a text attribute is passed over silently, so the call has no effect on it.
    auto* attribute = FindAttr<TTextAttributeBase>(item, "TTextAttribute");
    if (attribute == nullptr)
        return;
    // This form returns before the French lookup and before the text id is set, so neither plays a
    // part in a version 100 document.
    if (gForm == TSurveyRunForm::Version100) {
        attribute->T = TStringList{text};
        return;
    }
    const auto french = FrenchTexts().find(text);
    if (french == FrenchTexts().end())
        throw std::runtime_error("no French text for \"" + text + "\"");
    // Plain char may be signed, in which case the bytes of an accented letter are negative and
    // would pass the comparison; the cast to unsigned char prevents that.
    const bool ascii = std::all_of(french->second.begin(), french->second.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The language keys used here must be the ones AddLanguages registers for the same form: the
    // codes "en" and "fr" for Before610, the two key constants for the current one.
    const bool before610 = gForm == TSurveyRunForm::Before610;
    attribute->ID = id;
    attribute->PlainText().mSetStringList(before610 ? "en" : SurveyRunEnglishKey, TStringList{text});
    attribute->PlainText().mSetStringList(before610 ? "fr" : SurveyRunFrenchKey,
                                          TStringList{ascii ? french->second : MarkUTF8(french->second)});
}

// Appends the question with its title as a text across its full width. The title's place counts
// from the question's own corner, so a question at {10, 10, 410, 90} gets a title 400 wide and 20
// high. The title's text id is the question id times 100: question 5 has title 500.
TDrawingItem& AddQuestion(TDrawingItem& top, std::unique_ptr<TQuestionItem> made, int32_t id, const std::string& title,
                          TRect rect) {
    made->SetQuestionId(id);
    TQuestionItem& question = AddItemTo(top, std::move(made), rect);
    auto& text = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, rect.Right - rect.Left, 20});
    SetText(text, id * 100, title);
    return question;
}

// The text id is built from the question id and the position, not from the answer id. For question
// 5 both come to 501, but answer 201 of question 20, at position 1, has text 2001. Positions start
// at 1, because 0 would give the id of the question's title.
template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, int position, const std::string& label, TRect rect) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    SetText(answer, QuestionIdOf(&question) * 100 + position, label);
    return answer;
}

// The answer of that class the question made itself, with its id and place.
template <class T> T& OwnAnswer(TDrawingItem& question, int32_t id, TRect rect) {
    // Takes the first direct child of the class. It serves questions whose constructor already
    // makes the answer, where AddAnswer would add a second one beside it. A question without such
    // a child throws, so a wrong class shows up while the survey is being built.
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (auto* answer = dynamic_cast<T*>(question.GetChild(i))) {
            answer->SetAnswerId(id);
            answer->Rect = rect;
            return *answer;
        }
    }
    throw std::runtime_error("the question has no answer of that class");
}

// The buttons "previous", "next", "finish" and "print" show their names: pictures 2 to 5.
constexpr int32_t FirstButtonPicture = 2;
// The index is the action code of the button, so the order is fixed: 0 previous, 1 next, 2 finish,
// 3 print. The picture id is the code plus 2, which makes "Next" picture 3.
constexpr const char* ButtonNames[] = {"Back", "Next", "Finish", "Print"};

// The caller chooses only the left edge; buttons are 60 wide and sit between 400 and 430 down the
// page. Left edges 100 apart, as the builders use, leave a gap of 40.
void AddButton(TDrawingItem& top, int8_t action, int32_t left) {
    auto& button = AddItemTo(top, std::make_unique<TButtonItem>(), {left, 400, left + 60, 430});
    FindAttr<TActionAttribute>(button, "TActionAttribute")->A = action;
    auto* picture = FindAttr<TImageAttribute>(button, "TImageAttribute");
    picture->ImageId = FirstButtonPicture + action;
    picture->Stretch = true;
    picture->AltText = ButtonNames[action];
}

// A button's picture: its name on a plain key, as SVG.
std::unique_ptr<TImageContainer> ButtonPictureNamed(int32_t id, const std::string& name) {
    // The drawing is 60 by 30, the size AddButton gives a button, so stretching does not distort
    // it. The name goes in without escaping, which works because the button names hold no markup
    // characters.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"30\" viewBox=\"0 0 60 30\">"
        "<rect x=\"0.5\" y=\"0.5\" width=\"59\" height=\"29\" rx=\"4\" fill=\"#E8EEF7\" stroke=\"#5A7AB0\"/>"
        "<text x=\"30\" y=\"20\" font-family=\"sans-serif\" font-size=\"13\" text-anchor=\"middle\" "
        "fill=\"#1D3560\">" +
        name + "</text></svg>";
    auto picture = std::make_unique<TImageContainer>();
    picture->ImageId = id;
    picture->MimeType = "image/svg+xml";
    picture->Bytes.assign(svg.begin(), svg.end());
    return picture;
}

// The node is added while the unique_ptr still holds it and is released only afterwards, when the
// list has it. The key is the id in decimal, and pages stand in the list in the order of these
// calls.
TSurveyLogicPage& AddPage(TObjectCollection& list, int32_t id, std::unique_ptr<TPageItem> page) {
    auto node = std::make_unique<TSurveyLogicPage>(std::move(page));
    node->ID = id;
    list.Add(std::to_string(id), node.get());
    return *node.release();
}

// Pages here are of format 1, unlike those of NewTestPage, which are of format 0.
std::unique_ptr<TPageItem> NewPage() { return TPageItem::CreateForFormat(1, false); }

// The survey with its campaign 3, brought to the current model (an older form as stored).
void FinishSurvey(TSurvey& survey) {
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->Settings.Name = "Field run";
    survey.Campaigns().Add("3", campaign);
    // The ids above were given by hand: the counters start past them, so that the items the upgrade
    // adds (the standard address-book and derived-data questions) take ids of their own.
    survey.MQ = 1000;
    survey.MA = 10000;
    survey.MT = 10000;
    // An older document stays as it was stored: the program that loads it brings it to the
    // current model.
    if (gForm != TSurveyRunForm::Current)
        return;
    bool olderThan423 = false;
    // The upgrade comes before the publishing below, so that the HTML is built from the texts as
    // the upgrade leaves them.
    survey.UpgradeToCurrentModel("en", "", olderThan423, true, {}, {}, {}, nullptr, false, "");
    // Published as the designer publishes it: every text's HTML built in each of the survey's
    // languages.
    const std::unique_ptr<TObjectCollection> pages = survey.LogicTree().GetPages(true, false);
    // Handed to each PrepareTree call together with the language being built, as the language to
    // fall back on.
    const std::string fallback = survey.Languages().GetDefaultLanguageKey();
    // Pages are taken one by one and prepared once per language, so with English and French every
    // page goes through PrepareTree twice.
    for (int i = 0; i < pages->Count(); ++i)
        if (auto* page = dynamic_cast<TDrawingItem*>(pages->ObjectAt(i)))
            for (int l = 0; l < survey.Languages().Languages().Count(); ++l)
                page->PrepareTree(nullptr, survey.Languages().Languages().KeyAt(l), fallback, false, false);
}

// French is the language of respondents whose first address-book field is "fr", English of the
// others (the first language whose condition holds is the respondent's).
void ForRespondents(TSurveyLanguage& language, bool french) {
    // The two languages get opposite conditions on the same field and value, so that for a given
    // respondent one holds and the other does not. The filter takes the released expression over.
    auto field = std::make_unique<TAdressBookFieldExpression>();
    field->FieldNumber = SurveyRunLanguageField;
    field->Value = "fr";
    field->Operator = french ? coEqual : coDifferent;
    language.Condition().Tokens().Add("c", field.release());
}

// The survey's languages as the designer adds them: English keyed "1", and French keyed "2".
// Before model version 610 a language was kept under its code, with no code or options of its
// own (the model upgrade gives them); a version 100 document has none (the upgrade adds English).
void AddLanguages(TSurvey& survey) {
    // What is registered here has to agree with the keys under which SetText stores the texts for
    // the same form.
    switch (gForm) {
    case TSurveyRunForm::Current:
        ForRespondents(survey.Languages().AddLanguage(1, "en", nullptr, "English"), false);
        // The name is written with a one-byte character and no UTF-8 mark, unlike the French
        // texts. The literal is split because the "a" after "\xE7" would be read as another hex
        // digit.
        ForRespondents(survey.Languages().AddLanguage(2, "fr", nullptr, "Fran\xE7" "ais"), true);
        break;
    case TSurveyRunForm::Before610:
        survey.Version = 600;
        for (const char* code : {"en", "fr"}) {
            auto* language = new TSurveyLanguage();
            language->Key = code;
            survey.Languages().Languages().Add(code, language);
        }
        survey.Languages().DefaultKey = "en";
        // LanguageAt goes by position, so these two lines depend on the loop above adding "en"
        // first and "fr" second.
        ForRespondents(survey.Languages().LanguageAt(0), false);
        ForRespondents(survey.Languages().LanguageAt(1), true);
        break;
    case TSurveyRunForm::Version100:
        survey.Version = 100;
        break;
    }
}

// The survey is stored in the caller's pointer, and the reference returned is good for as long as
// that pointer keeps it. Languages are added before any page is built, and the pictures end up
// under the ids 1 to 5: the stock picture first, then one for each button name.
TSurvey& NewSurvey(std::unique_ptr<TSurvey>& survey, const std::string& title) {
    survey = std::make_unique<TSurvey>();
    survey->ID = 12;
    survey->Title = title;
    AddLanguages(*survey);
    auto picture = std::make_unique<TImageContainer>();
    picture->LoadFromResource("DEFAULT_QUESTION_IMAGE_PNG");
    picture->ImageId = ButtonPicture;
    survey->Images().Add(std::to_string(ButtonPicture), picture.release());
    for (int action = 0; action < static_cast<int>(std::size(ButtonNames)); ++action)
        survey->Images().Add(std::to_string(FirstButtonPicture + action),
                             ButtonPictureNamed(FirstButtonPicture + action, ButtonNames[action]).release());
    return *survey;
}

// A text showing the respondent's answer to the question.
void AddMergeField(TDrawingItem& top, int32_t textID, int32_t questionID, TRect rect) {
    auto& text = AddItemTo(top, std::make_unique<TTextItem>(), rect);
    // The placeholder stands for itself in the French table, so both languages hold the same text
    // for the answer to replace.
    SetText(text, textID, "#answer#");
    auto* merge = FindAttr<TMergeFieldAttribute>(text, "TMergeFieldAttribute");
    merge->A = true;
    // The column the attribute made itself is set up in place; the reference cast throws if it is
    // not a field view.
    auto& column = dynamic_cast<TFieldView&>(merge->FieldView());
    column.Type = fvtQuestion;
    column.QuestionID = questionID;
}

} // namespace

// The main survey: three questions on page 10, an upload page shown under a condition, and two
// pages in a rotation group. It is the one builder that can also be asked for an older stored
// form.
std::unique_ptr<TSurvey> BuildSurveyRunSurvey(TSurveyRunForm form) {
    // Sets the form for the length of this call and puts Current back on every way out, also when
    // a helper throws. Without that, the next builder, which does not set gForm itself, would
    // build its survey in an older form.
    struct TFormInUse {
        explicit TFormInUse(TSurveyRunForm form) { gForm = form; }
        ~TFormInUse() { gForm = TSurveyRunForm::Current; }
    } inUse(form);
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, "Pets and colours").LogicTree();

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        auto& choice = AddQuestion(top, std::make_unique<TSingleChoiceQuestionItem>(), 1, "Do you keep a pet?",
                                   {10, 10, 410, 90});
        AddAnswer<TOptionButtonItem>(choice, 101, 1, "Yes", {10, 30, 210, 50});
        AddAnswer<TOptionButtonItem>(choice, 102, 2, "No", {10, 60, 210, 80});
        auto& open = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 2, "Its name?", {10, 100, 410, 160});
        // The open question comes with its own text box, so the box is only given its id and
        // place. Its rectangle counts from the question's corner, as the title's does.
        OwnAnswer<TTextBoxItem>(open, 201, {10, 30, 390, 50});
        auto& numeric = AddQuestion(top, std::make_unique<TOpenNumericQuestionItem>(), 3, "How many hours a day?",
                                    {10, 170, 410, 230});
        auto& number = OwnAnswer<TTextBoxItem>(numeric, 301, {10, 30, 200, 50});
        auto* input = FindAttr<TInputTextAttribute>(number, "TInputTextAttribute");
        input->SetInputType(TInputTextAttribute::InputNumeric);
        input->IN = "0";
        input->AN = "20";
        // The sentence repeats the two numbers set just above, so a change to one of them has to
        // be made in both places.
        input->CN = "Please enter a number from 0 to 20";
        // The first page has nothing before it, so it gets a "next" button and no "previous" one.
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    // Page 20 hangs inside this branch and not in the root list. The condition is answer 101
    // ("Yes") of question 1, so a respondent who chose "No" goes from page 10 straight to page 30.
    auto branch = std::make_unique<TSurveyLogicBranch>();
    branch->ID = 15;
    auto yes = std::make_unique<TAnswerBoolExpression>();
    yes->SetQuestionID(1);
    yes->SetAnswerID(101);
    yes->Value = true;
    branch->Condition().Tokens().Add("c", yes.release());
    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        // Put together step by step, yet with the numbering of AddQuestion and its answers:
        // question 4, title 400, answer 401.
        auto upload = std::make_unique<TUploadQuestionItem>();
        upload->SetQuestionId(4);
        TDrawingItem& question = AddItemTo(top, std::move(upload), {10, 10, 410, 90});
        auto& title = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, 400, 20});
        SetText(title, 400, "A photo of your pet");
        OwnAnswer<TUploadAnswerItem>(question, 401, {10, 30, 390, 50});
        AddButton(top, 0, 200);
        AddButton(top, 1, 300);
    }
    AddPage(branch->ThenList(), 20, std::move(second));
    // The branch is added between pages 10 and 30, which makes the root order 10, 15, 30, 40. Its
    // key is its id in decimal, as for pages.
    root.ThenList().Add("15", branch.release());

    auto third = NewPage();
    {
        TDrawingItem& top = *third->TopContainer();
        auto& boxes = AddQuestion(top, std::make_unique<TMultipleChoiceQuestionItem>(), 5, "What do you like?",
                                  {10, 10, 410, 90});
        AddAnswer<TCheckBoxItem>(boxes, 501, 1, "Walks", {10, 30, 210, 50});
        AddAnswer<TCheckBoxItem>(boxes, 502, 2, "Games", {10, 60, 210, 80});
        // The rotation group can put either of pages 30 and 40 last, so both carry "next" as well
        // as "finish".
        AddButton(top, 0, 100);
        AddButton(top, 1, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 30, std::move(third));

    auto fourth = NewPage();
    {
        TDrawingItem& top = *fourth->TopContainer();
        auto& combo = AddQuestion(top, std::make_unique<TSingleChoiceComboQuestionItem>(), 6, "Your favourite colour?",
                                  {10, 10, 410, 70});
        // The first answer is the drop-down box itself, with an empty label, for which the French
        // table has an entry of its own. The options 602 to 604 are children too, but get an empty
        // rectangle because they are not placed on the page.
        AddAnswer<TComboBoxForSCCQIItem>(combo, 601, 1, "", {10, 30, 210, 52});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 602, 2, "Red", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 603, 3, "Sky \"blue\"", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 604, 4, "Green", {});
        AddButton(top, 0, 100);
        AddButton(top, 1, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 40, std::move(fourth));

    auto group = std::make_unique<TRandomRotatePages>();
    group->Name = "Likes";
    // These are the ids of the two pages above, written as text; they have to follow if the pages
    // are numbered anew.
    group->TemplateIDs = TStringList{"30", "40"};
    root.RotationGroups().Add("1", group.release());
    // Called once every page and the group are in place, because the upgrade and the publishing
    // work on the pages the tree holds at that moment. It also has to run inside this function,
    // while gForm still has the requested form.
    FinishSurvey(*survey);
    return survey;
}

// Two pages on which shown content depends on answers: the second repeats the name from the first,
// and shows a question and a text that depend on what is answered on that same page.
std::unique_ptr<TSurvey> BuildLiveReplySurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, "Live answers").LogicTree();

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        auto& name = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 1, "Your name?", {10, 10, 410, 70});
        OwnAnswer<TTextBoxItem>(name, 101, {10, 30, 390, 50});
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        // Refers to question 1 on the page before, so its answer is already known when this page
        // is first shown.
        AddMergeField(top, 900, 1, {10, 10, 410, 30});
        auto& choice = AddQuestion(top, std::make_unique<TSingleChoiceQuestionItem>(), 2, "Do you have a favourite colour?",
                                   {10, 40, 410, 120});
        AddAnswer<TOptionButtonItem>(choice, 201, 1, "Yes", {10, 30, 210, 50});
        AddAnswer<TOptionButtonItem>(choice, 202, 2, "No", {10, 60, 210, 80});
        auto& colour = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 3, "Which one?", {10, 130, 410, 190});
        OwnAnswer<TTextBoxItem>(colour, 301, {10, 30, 390, 50});
        // The question may or may not come with this attribute, so one is added just when the
        // lookup finds none; a blind add could leave two.
        auto* condition = FindAttr<TQuestionConditionAttribute>(colour, "TQuestionConditionAttribute");
        if (condition == nullptr)
            condition = &AddNewAttribute<TQuestionConditionAttribute>(colour);
        condition->A = true;
        auto yes = std::make_unique<TAnswerBoolExpression>();
        // Question 3 is displayed when answer 201 ("Yes") of question 2, just above it on the same
        // page, is chosen.
        yes->SetQuestionID(2);
        yes->SetAnswerID(201);
        yes->Value = true;
        condition->GetFilter().Tokens().Add("c", yes.release());
        // Refers to question 3 on this same page, so what it shows can change while the respondent
        // is still answering here.
        AddMergeField(top, 901, 3, {10, 200, 410, 220});
        AddButton(top, 0, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 20, std::move(second));
    FinishSurvey(*survey);
    return survey;
}

// Carries characters beyond ASCII and markup characters through titles, answers, links and
// scripts. The survey's own title is marked as UTF-8, as it holds an accented letter and a symbol.
std::unique_ptr<TSurvey> BuildPageTextSurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, MarkUTF8("Caf\xC3\xA9 \xE2\x98\x95")).LogicTree();

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        const char* const titles[] = {"Your name?", "Your town?", "Your story", "More of it"};
        // Questions are 80 high and start 90 apart: the first covers 10 to 90 and the fourth 280
        // to 360, which keeps them clear of the buttons at 400. Their boxes get the ids 101, 201,
        // 301 and 401. The titles array counts from 0, hence id - 1.
        for (int32_t id = 1; id <= 4; ++id) {
            auto& open = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), id, titles[id - 1],
                                     {10, 10 + (id - 1) * 90, 410, 90 + (id - 1) * 90});
            auto& box = OwnAnswer<TTextBoxItem>(open, id * 100 + 1, {10, 30, 390, 70});
            if (id == 4)
                FindAttr<TInputTextAttribute>(box, "TInputTextAttribute")->M = true;
        }
        // Code 3 is the print button, which this page has beside "next".
        AddButton(top, 3, 200);
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        // Texts 900 to 903 repeat the answers to questions 1 to 4 of the first page. The second
        // ends at 60 and the third starts at 140, which leaves room for the drop-down question
        // from 70 to 130.
        AddMergeField(top, 900, 1, {10, 10, 410, 30});
        AddMergeField(top, 901, 2, {10, 40, 410, 60});
        AddMergeField(top, 902, 3, {10, 140, 410, 160});
        AddMergeField(top, 903, 4, {10, 170, 410, 190});
        auto& combo = AddQuestion(top, std::make_unique<TSingleChoiceComboQuestionItem>(), 5, "Your colour?",
                                  {10, 70, 410, 130});
        AddAnswer<TComboBoxForSCCQIItem>(combo, 501, 1, "", {10, 30, 210, 52});
        // These labels are French words in the English texts as well, so the option reads the same
        // in both languages.
        AddAnswer<TNonVisibleComboOptionItem>(combo, 502, 2, "Rouge", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 503, 3, "Bleu", {});
        // Links to the same address stored in the code page, marked and in ASCII: on a text and
        // on a picture each. The texts hold markup characters, which read as written.
        for (int32_t k = 0; k < 3; ++k) {
            auto& linked = AddItemTo(top, std::make_unique<TTextItem>(), {10, 200 + 20 * k, 200, 218 + 20 * k});
            // The label must match its line in the French table character for character: k = 0
            // gives "Link 1", followed by the markup characters, with text id 910.
            SetText(linked, 910 + k, "Link " + std::to_string(k + 1) + " <b> & \"q\"");
            FindAttr<TLinkAttribute>(linked, "TLinkAttribute")->U = PageTextLinkAddresses[k];
            // Pictures are 30 high and need a wider step than the texts: the third starts at 280,
            // its text at 240. Text and picture of one round get the same address.
            auto& picture = AddItemTo(top, std::make_unique<TImageItem>(), {220, 200 + 40 * k, 260, 230 + 40 * k});
            FindAttr<TImageAttribute>(picture, "TImageAttribute")->ImageId = ButtonPicture;
            FindAttr<TLinkAttribute>(picture, "TLinkAttribute")->U = PageTextLinkAddresses[k];
        }
        AddButton(top, 0, 200);
        AddButton(top, 2, 300);
        // The script counts the elements with the id of question 5's box, answer 501, so the
        // selector has to change with those ids. The block is marked as UTF-8 because of the
        // accented letters in headNote.
        FindAttr<THeadScriptAttribute>(*second, "THeadScriptAttribute")->HS =
            MarkUTF8("<script type=\"text/javascript\">var headNote = '\xC3\x89t\xC3\xA9';"
                     " $(function() { window.designerList = $('#Id_5_501').length; });</script>");
    }
    AddPage(root.ThenList(), 20, std::move(second));
    FinishSurvey(*survey);
    return survey;
}

// Brings drag-and-drop ranking, a slider, star ratings and a drop-down list together on one page,
// and leaves a second star rating for the page after it.
std::unique_ptr<TSurvey> BuildMixedWidgetSurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, "Mixed widgets").LogicTree();

    // Questions made by the factory, without the children their constructors add.
    const auto made = [](const char* className) {
        std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
        // The builder adds its own children with chosen ids, so those from the constructor go
        // first; otherwise answers without the fixture's ids would stand beside them.
        item->ClearChildren();
        return std::unique_ptr<TQuestionItem>(dynamic_cast<TQuestionItem*>(item.release()));
    };
    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        // The ranking: cards 51 and 52 (one hidden option per rank: 511, 512 and 521, 522), ranks 1
        // and 2 with their drop areas.
        auto& rank = AddItemTo(top, std::make_unique<TDnDRankQuestionItem>(false, 2), {10, 10, 410, 40});
        rank.SetQuestionId(50);
        // The ranking finds its cards through this list, so the ids must be those given to the
        // cards in the loop below, 51 + i.
        Attr<TQuestionIDListAttribute>(rank, "TQuestionIDListAttribute").L = {"51", "52"};
        // The title is added after the constructor has made the two rank rows, so the rows stay at
        // child positions 0 and 1, where the loop over the ranks looks for them.
        SetText(AddItemTo(rank, std::make_unique<TTextItem>(), {0, 0, 400, 20}), 5000, "Rank the pets");
        // Both cards are kept here because each rank row below has to be applied to an option of
        // every card, which can be done only once the cards exist.
        TDnDRankSingleChoiceQuestionItem* cards[2] = {};
        const char* const pets[] = {"Cats", "Dogs"};
        for (int i = 0; i < 2; ++i) {
            auto& card = AddItemTo(top, std::make_unique<TDnDRankSingleChoiceQuestionItem>(2),
                                   {10, 50 + 50 * i, 200, 80 + 50 * i});
            card.SetQuestionId(51 + i);
            SetText(card, 5100 + 100 * i, pets[i]);
            // The id is ten times the card's id plus the rank: card 52 (i = 1) at rank 1 (k = 0)
            // gives 521. Option k of a card stands for rank k + 1.
            for (int k = 0; k < 2; ++k)
                dynamic_cast<TAnswerItem&>(*card.GetChild(k)).SetAnswerId(10 * (51 + i) + k + 1);
            cards[i] = &card;
        }
        for (int k = 0; k < 2; ++k) {
            // The row, the options at position k and the drop area made here all belong to rank k
            // + 1, so the three stay in step through the one counter.
            auto& row = dynamic_cast<TDnDRankAnswerItem&>(*rank.GetChild(k));
            Attr<TDnDRankAnswerIDListAttribute>(row, "TDnDRankAnswerIDListAttribute").Rank = k + 1;
            for (TDnDRankSingleChoiceQuestionItem* card : cards)
                row.ApplyToAnswer(dynamic_cast<TAnswerItem*>(card->GetChild(k)));
            // The drop areas stand to the right of the cards with the same step of 50: rank 1
            // starts at 50, rank 2 at 100.
            auto& area = AddItemTo(top, std::make_unique<TDnDRankDropAreaItem>(), {220, 50 + 50 * k, 400, 90 + 50 * k});
            area.ID = k + 1;
            SetText(area, 5010 + k, k == 0 ? "First" : "Second");
        }

        // The slider: five positions (201 to 205), its pictures the survey's picture.
        auto& slider = AddQuestion(top, made("TSliderQuestionItem"), 20, "How much?", {10, 160, 410, 240});
        AddItemTo(slider, std::make_unique<TSliderItem>(), {0, 30, 300, 60});
        // The slider gets three hidden images, and all of them point to the one stock picture.
        for (int i = 0; i < 3; ++i)
            Attr<TImageAttribute>(AddItemTo(slider, std::make_unique<TNonVisibleImageItem>()), "TImageAttribute")
                .ImageId = ButtonPicture;
        for (int i = 0; i < 5; ++i)
            AddAnswer<TSliderAnswerItem>(slider, 201 + i, i + 1, std::to_string(i + 1), {});

        // The stars: values 1 to 5 (answers 231 to 235) in the container 239.
        auto& stars = AddQuestion(top, made("TStarRatingQuestionItem"), 23, "How good?", {10, 250, 410, 330});
        // Stars take their value from the constructor and carry no label. Their ids follow the
        // value: star 4 is answer 234.
        for (int i = 1; i <= 5; ++i)
            AddItemTo(stars, std::make_unique<TStarAnswerItem>(i)).SetAnswerId(230 + i);
        // The container counts as an answer as well, so it needs an id outside the range of its
        // stars.
        AddItemTo(stars, std::make_unique<TStarsContainerItem>(), {10, 30, 310, 70}).SetAnswerId(239);

        auto& combo = AddQuestion(top, std::make_unique<TSingleChoiceComboQuestionItem>(), 6, "Your favourite colour?",
                                  {10, 340, 410, 400});
        AddAnswer<TComboBoxForSCCQIItem>(combo, 601, 1, "", {10, 30, 210, 52});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 602, 2, "Red", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 603, 3, "Sky \"blue\"", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 604, 4, "Green", {});

        // A text longer than its place: the layout routine grows it.
        SetText(AddItemTo(top, std::make_unique<TTextItem>(), {420, 10, 520, 30}), 910,
                "A note that needs many more lines than the twenty pixels it was given on the page.");
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        SetText(AddItemTo(top, std::make_unique<TTextItem>(), {10, 10, 410, 30}), 920, "Thank you");
        // Stars without Prototype (values 1 to 3, answers 241 to 243, container 249), and the
        // designer's head script that calls jQuery "$".
        auto& stars = AddQuestion(top, made("TStarRatingQuestionItem"), 24, "How was it?", {10, 40, 410, 120});
        // Three stars here against five on the first page, numbered the same way: star 2 is answer
        // 242.
        for (int i = 1; i <= 3; ++i)
            AddItemTo(stars, std::make_unique<TStarAnswerItem>(i)).SetAnswerId(240 + i);
        AddItemTo(stars, std::make_unique<TStarsContainerItem>(), {10, 30, 310, 70}).SetAnswerId(249);
        // The selector holds the id of question 24, so the two have to be changed together.
        FindAttr<THeadScriptAttribute>(*second, "THeadScriptAttribute")->HS =
            "<script type=\"text/javascript\">$(function() { window.designerStars = $('#rating24').length; });"
            "</script>";
        AddButton(top, 0, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 20, std::move(second));
    FinishSurvey(*survey);
    return survey;
}

// Offers a document for download in two languages and a print button, followed by one page of
// check boxes.
std::unique_ptr<TSurvey> BuildPrintSurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, "Printed answers").LogicTree();

    auto leaflet = std::make_unique<TDocumentContainer>();
    leaflet->SetId(77);
    leaflet->SetName("leaflet.txt");
    leaflet->SetMimeType("text/plain");
    const std::string content = PrintSurveyLeafletText;
    // The size recorded is that of the plain text, while the bytes set next are compressed, so the
    // two normally differ.
    leaflet->SetSize(static_cast<int32_t>(content.size()));
    leaflet->SetBytes(CompressBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()),
                                                             content.size())));
    // The French version is a document of its own, with its own id 78, name and length, and not a
    // second text inside document 77.
    auto frenchLeaflet = std::make_unique<TDocumentContainer>();
    frenchLeaflet->SetId(78);
    frenchLeaflet->SetName("brochure.txt");
    frenchLeaflet->SetMimeType("text/plain");
    const std::string frenchContent = PrintSurveyFrenchLeafletText;
    frenchLeaflet->SetSize(static_cast<int32_t>(frenchContent.size()));
    frenchLeaflet->SetBytes(CompressBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(frenchContent.data()), frenchContent.size())));

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        auto& open = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 2, "Its name?", {10, 10, 410, 70});
        OwnAnswer<TTextBoxItem>(open, 201, {10, 30, 390, 50});
        auto& download = AddItemTo(top, std::make_unique<TDownloadDocumentItem>(), {10, 100, 210, 130});
        SetText(download, 900, "The leaflet");
        // Shown as its picture, inside the link that asks for the document.
        FindAttr<TFormFieldDisplayTypeAttribute>(download, "TFormFieldDisplayTypeAttribute")->DT = 1;
        auto* leafletPicture = FindAttr<TImageAttribute>(download, "TImageAttribute");
        leafletPicture->ImageId = ButtonPicture;
        leafletPicture->AltText = "The leaflet";
        auto& document = Attr<TDocumentAttribute>(download, "TDocumentAttribute");
        document.DocumentId = 77;
        // The attribute gets plain pointers under the two language keys, while the unique_ptrs
        // keep the documents until the survey takes them below. The keys are those SetText uses
        // for the current form.
        document.Document().Documents().Add(SurveyRunEnglishKey, leaflet.get());
        document.Document().Documents().Add(SurveyRunFrenchKey, frenchLeaflet.get());
        // The print button has a class of its own, so AddButton cannot make it and its steps are
        // repeated here with code 3: picture 5 and the name "Print".
        auto& print = AddItemTo(top, std::make_unique<TPrintButtonItem>(), {200, 400, 260, 430});
        FindAttr<TActionAttribute>(print, "TActionAttribute")->A = 3;
        auto* picture = FindAttr<TImageAttribute>(print, "TImageAttribute");
        picture->ImageId = FirstButtonPicture + 3;
        picture->Stretch = true;
        picture->AltText = ButtonNames[3];
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));
    // Ownership passes to the survey's store, keyed by document id; the pointers given to the link
    // stay good because the documents themselves do not move.
    survey->Documents().Add("77", leaflet.release());
    survey->Documents().Add("78", frenchLeaflet.release());

    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        auto& boxes = AddQuestion(top, std::make_unique<TMultipleChoiceQuestionItem>(), 5, "What do you like?",
                                  {10, 10, 410, 90});
        AddAnswer<TCheckBoxItem>(boxes, 501, 1, "Walks", {10, 30, 210, 50});
        AddAnswer<TCheckBoxItem>(boxes, 502, 2, "Games", {10, 60, 210, 80});
        // The last page: "previous" and "finish", with no "next" because no page follows.
        AddButton(top, 0, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 20, std::move(second));
    FinishSurvey(*survey);
    return survey;
}

} // namespace oxbrow
