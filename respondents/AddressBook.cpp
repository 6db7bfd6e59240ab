/*
 * Keeps a tree of respondent groups in step with a respondent collection and passes it, with the
 * book's names and id counter, through a tagged text stream. Loading has two stages: ReadGroupInto
 * fills a detached group and reports which parts its form announced, then TakeGroup moves those
 * parts into the live one, so a failed read changes nothing. Members are stored by key alone and
 * have no objects after a load; RefreshGroups has to run, with Respondents set, to bind them,
 * refill the system groups and settle repeated ids.
 */
#include "respondents/AddressBook.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/LogRespondent.h"
#include "respondents/Respondent.h"

namespace oxbrow {

namespace {

// Group trees come from stored data: deeper trees are refused rather than read by deep recursion.
constexpr int MaxGroupDepth = 256;

std::unique_ptr<TDataView> DefaultGroupView() {
    auto view = std::make_unique<TDataView>();
    std::vector<int> fields = {106};
    for (int f = 1; f <= 13; ++f)
        fields.push_back(f);
    for (int f = 16; f <= 25; ++f)
        fields.push_back(f);
    for (int field : fields) {
        view->AddDefinition(std::make_unique<TFieldView>(fvtRespondent, field, 0, 0));
        // A second object, not the one above, since Definitions has taken ownership of that one.
        // Both lists end up with 1 + 13 + 10 = 24 columns.
        view->Displayed.Add(std::string(), new TFieldView(fvtRespondent, field, 0, 0));
    }
    return view;
}

int32_t ReadPlainCount(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadPlainString());
    reader.Reader().CheckCount(count, 2);
    return count;
}

// Older layouts write their counts coded where the current one writes them plain; either way the
// count is checked before a caller loops on it.
int32_t ReadCodedCount(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    reader.Reader().CheckCount(count, 2);
    return count;
}

// The list status a system group holds, -1 for the root and user groups.
int ListStatusOf(uint8_t kind) {
    switch (kind) {
    case gkContacts:
        return rlsContact;
    case gkInvalidEmails:
        return rlsInvalidEmail;
    case gkUnsubscribed:
        return rlsUnsubscribed;
    case gkInvalidMobiles:
        return rlsInvalidMobilePhone;
    default:
        return -1;
    }
}

// The parts of a group that its form announced: members ("R"), data view ("D"), children ("C").
struct TGroupParts {
    bool Members = false;
    bool View = false;
    bool Children = false;
};

// Reads a group's form into a new group (all-or-nothing for the caller: nothing is changed until
// the whole subtree is read).
std::unique_ptr<TGroup> ReadGroup(TAnsiDecodeReader& reader, int depth);

TGroupParts ReadGroupInto(TGroup& group, TAnsiDecodeReader& reader, int depth) {
    // The root is read at depth 0 and each child one deeper, so a group at depth 256 still loads
    // and one at 257 fails the whole read.
    if (depth > MaxGroupDepth)
        throw EReadError("Group tree too deep");
    TPropertyList properties;
    properties.LoadFromReader(reader);
    group.ID = properties.GetInteger("I", 0);
    group.Name = properties.GetString("N", "");
    group.Kind = static_cast<uint8_t>(properties.GetInteger("G", gkUser) & 0xFF);
    const bool members = properties.GetBoolean("R", false);
    const bool view = properties.GetBoolean("D", false);
    const bool children = properties.GetBoolean("C", false);
    // The older layout has no asterisk, so this text may already be the member count, which is why
    // the branch below converts the marker instead of reading on. Both 2, 12, 15 and *, 2, 12, 15
    // give the keys 12 and 15.
    const std::string marker = reader.ReadCodedString();
    const bool current = marker == "*";
    if (members) {
        group.Members.Clear();
        int32_t count = 0;
        if (current) {
            count = ReadPlainCount(reader);
        } else {
            count = StrToInt(marker);
            reader.Reader().CheckCount(count, 2);
        }
        for (int32_t i = 0; i < count; ++i)
            group.Members.Add(current ? reader.ReadPlainString() : reader.ReadCodedString(), nullptr);
    }
    if (view) {
        auto dataView = std::make_unique<TDataView>();
        dataView->LoadFromReader(reader);
        group.SetDataView(std::move(dataView));
    }
    if (children) {
        const int32_t count = current ? ReadPlainCount(reader) : ReadCodedCount(reader);
        group.ClearChildren();
        for (int32_t i = 0; i < count; ++i)
            group.AddChild(ReadGroup(reader, depth + 1).release());
    }
    return {members, view, children};
}

std::unique_ptr<TGroup> ReadGroup(TAnsiDecodeReader& reader, int depth) {
    auto group = std::make_unique<TGroup>(0, gkRoot);
    ReadGroupInto(*group, reader, depth);
    return group;
}

// Moves what `from` read into `to`: the scalars always, the members, data view and children only
// when the form announced them (the others stay as they were).
void TakeGroup(TGroup& to, TGroup& from, const TGroupParts& parts) {
    to.ID = from.ID;
    to.Name = std::move(from.Name);
    to.Kind = from.Kind;
    if (parts.Members) {
        to.Members.Clear();
        to.Members.AddAll(from.Members);
    }
    if (parts.View) {
        to.SetDataView(from.DataView().Clone());
        // Set by hand after the clone, so that both match the view that was read, whatever Clone
        // does with them.
        to.DataView().ID = from.DataView().ID;
        to.DataView().Direction = from.DataView().Direction;
    }
    if (parts.Children) {
        to.ClearChildren();
        // The callers' `from` is a temporary, so the children have to leave it before they join
        // the new parent; otherwise both would own them.
        for (TTree* child : from.ExtractChildren())
            to.AddChild(child);
    }
}

} // namespace

// ---- TGroup ----

TGroup::TGroup(int32_t id, uint8_t kind) : ID(id), Kind(kind), fDataView(std::make_unique<TDataView>()) {}

// Defined here because the header only declares TDataView, and the unique_ptr needs the full type
// to delete it.
TGroup::~TGroup() = default;

std::string TGroup::ClassName() const {
    return "TGroup";
}

std::unique_ptr<TGroup> TGroup::Clone() const {
    auto copy = std::make_unique<TGroup>(ID, Kind);
    copy->Name = Name;
    copy->SetDataView(fDataView->Clone());
    copy->Members.AddAll(Members);
    return copy;
}

// Gives null for a child that is not a TGroup. The tree walks dereference the result, so only
// groups may be added below a group.
TGroup* TGroup::GroupAt(int position) const {
    return dynamic_cast<TGroup*>(ChildAt(position));
}

// The old view is freed, which ends references obtained from DataView(). The new one must not be
// null, since DataView() dereferences the pointer.
void TGroup::SetDataView(std::unique_ptr<TDataView> view) {
    fDataView = std::move(view);
}

void TGroup::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // Iterative pre-order walk: a group's form is followed by its children's forms.
    std::vector<const TGroup*> pending{this};
    while (!pending.empty()) {
        const TGroup& group = *pending.back();
        pending.pop_back();
        TPropertyList properties;
        properties.SetInteger("I", group.ID);
        properties.SetString("N", group.Name);
        properties.SetBoolean("R", true);
        properties.SetInteger("G", group.Kind);
        properties.SetBoolean("D", true);
        properties.SetBoolean("C", true);
        properties.SaveToWriter(writer);
        writer.WritePlainString("*");
        if (group.Kind == gkUser) {
            writer.WritePlainString(IntToStr(group.Members.Count()));
            for (int i = 0; i < group.Members.Count(); ++i)
                writer.WritePlainString(group.Members.KeyAt(i));
        } else {
            // R is announced for each group, so the reader expects a count even where no members
            // are stored. System groups can leave theirs out because RefreshGroups works them out
            // from the list status.
            writer.WritePlainString("0");
        }
        group.DataView().SaveToWriter(writer);
        writer.WritePlainString(IntToStr(group.ChildCount()));
        // Pushed last to first, so that the first child is popped next and its whole subtree is
        // written before the second child, as the recursive reader expects.
        for (int i = group.ChildCount() - 1; i >= 0; --i)
            pending.push_back(group.GroupAt(i));
    }
}

void TGroup::LoadFromReader(TAnsiDecodeReader& reader) {
    TGroup read(0, gkRoot);
    const TGroupParts parts = ReadGroupInto(read, reader, 0);
    TakeGroup(*this, read, parts);
}

// ---- TAdressBook ----

TAdressBook::TAdressBook() : fDefaultDataView(DefaultGroupView()) {
    fDefaultDataView->Displayed.Clear();
    fDefaultDataView->BuildDataViewToDisplay(nullptr, nullptr, nullptr, false);
    fRoot = std::make_unique<TGroup>(NextGroupId(), gkRoot);
    fRoot->Name = "Racine";
    // The root took id 1, so these get 2 to 5 in table order. Position matters too: LoadFromReader
    // hangs the flat groups of older books under child 0, which is "Contact" here.
    const std::pair<uint8_t, const char*> system[] = {
        {gkContacts, "Contact"},
        {gkInvalidEmails, "Emails invalides"},
        {gkInvalidMobiles, "Mobiles invalides"},
        {gkUnsubscribed, "D\xE9sabonn\xE9s"},
    };
    for (const auto& [kind, name] : system) {
        TGroup group(NextGroupId(), kind);
        group.Name = name;
        SetDefaultGroupView(group);
        fRoot->AddChild(group.Clone().release());
    }
}

TAdressBook::~TAdressBook() = default;

std::string TAdressBook::ClassName() const {
    return "TAdressBook";
}

void TAdressBook::SetDefaultGroupView(TGroup& group) {
    group.SetDataView(DefaultGroupView());
}

// Additions skip an id that is already held, and replacements skip one that is not. Groups keep
// their own pointers to respondents, so RefreshGroups has to follow before the objects of members
// are used again.
void TAdressBook::ApplyRespondentLog(TLogRespondentCollection& log) {
    for (int i = 0; i < log.Count(); ++i) {
        TLogRespondent& entry = log.EntryAt(i);
        const std::string key = IntToStr(entry.RespondentID);
        // From here the local pointer owns the record, so a case that does not pass it on frees it
        // at the end of the round.
        std::unique_ptr<TRespondent> record(entry.Respondent);
        entry.Respondent = nullptr;
        const bool held = Respondents != nullptr && Respondents->ContainsKey(key);
        switch (entry.Mode) {
        case 0:
            if (!held && Respondents != nullptr && record != nullptr)
                Respondents->Add(key, record.release());
            break;
        case 1:
            if (held && record != nullptr)
                Respondents->Replace(key, record.release());
            break;
        case 2:
            if (held)
                Respondents->Remove(key);
            break;
        default:
            // Not a change this book knows: nothing changes (the record is freed with the
            // others, for the log's entries never own theirs).
            break;
        }
    }
}

void TAdressBook::RefreshGroups() {
    std::set<int32_t> ids;
    RefreshGroupTree(*fRoot, ids);
}

void TAdressBook::RefreshGroupTree(TGroup& root, std::set<int32_t>& ids) {
    std::vector<TGroup*> pending{&root};
    while (!pending.empty()) {
        TGroup& group = *pending.back();
        pending.pop_back();
        const int status = ListStatusOf(group.Kind);
        if (status >= 0) {
            group.Members.Clear();
            for (int i = 0; Respondents != nullptr && i < Respondents->Count(); ++i) {
                const auto* respondent = dynamic_cast<const TRespondent*>(Respondents->ObjectAt(i));
                if (respondent != nullptr && respondent->ListStatus == status)
                    group.Members.Add(Respondents->KeyAt(i), Respondents->ObjectAt(i));
            }
        } else {
            // Walks backwards so that a deletion does not shift positions still to be visited. A
            // member stays only if its key is found and the respondent is a contact; with no
            // collection set, none is found and the group is emptied.
            for (int i = group.Members.Count() - 1; i >= 0; --i) {
                TModelObject* held =
                    Respondents != nullptr ? Respondents->FindByKey(group.Members.KeyAt(i)) : nullptr;
                const auto* respondent = dynamic_cast<const TRespondent*>(held);
                if (respondent != nullptr && respondent->ListStatus == rlsContact)
                    group.Members.ReplaceAt(i, held);
                else
                    group.Members.Delete(i);
            }
        }
        // The first group met keeps its id, parents before children and siblings in order. With
        // the counter at 5, a second group with id 2 becomes 6.
        if (ids.count(group.ID) > 0)
            group.ID = NextGroupId();
        ids.insert(group.ID);
        for (int i = group.ChildCount() - 1; i >= 0; --i)
            pending.push_back(group.GroupAt(i));
    }
}

void TAdressBook::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // The flags tell the reader which sections follow: T the group tree, CL the field names, MI
    // that those names are coded. G and D, the flat groups and separate data view of older
    // layouts, are off, so the default data view is not saved.
    properties.SetBoolean("T", true);
    properties.SetBoolean("G", false);
    properties.SetBoolean("D", false);
    properties.SetInteger("M", GroupIdCounter);
    properties.SetString("N", Name);
    properties.SetBoolean("CL", true);
    properties.SetBoolean("MI", true);
    properties.SaveToWriter(writer);
    for (const std::string& name : CustomFieldNames)
        writer.WriteCodedString(name);
    fRoot->SaveToWriter(writer);
}

void TAdressBook::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool tree = properties.GetBoolean("T", false);
    const bool flatGroups = properties.GetBoolean("G", false);
    const bool oldView = properties.GetBoolean("D", false);
    const bool names = properties.GetBoolean("CL", false);
    const bool codedNames = properties.GetBoolean("MI", false);
    int32_t counter = properties.GetInteger("M", 4);

    // Starts as 100 empty names and replaces the book's array at the end, so a form without CL
    // clears the names. The stream carries no count for them: exactly 100 are read.
    std::array<std::string, 100> fieldNames;
    if (names) {
        for (std::string& name : fieldNames)
            name = codedNames ? reader.ReadCodedString() : reader.ReadPlainString();
    }
    // Everything is read before the book changes.
    std::vector<std::unique_ptr<TGroup>> flat;
    if (flatGroups) {
        const int32_t count = ReadCodedCount(reader);
        for (int32_t i = 0; i < count; ++i)
            flat.push_back(ReadGroup(reader, 1));
    }
    std::unique_ptr<TGroup> root;
    TGroupParts rootParts;
    if (tree) {
        root = std::make_unique<TGroup>(0, gkRoot);
        rootParts = ReadGroupInto(*root, reader, 0);
    }
    std::unique_ptr<TDataView> defaultView;
    if (oldView) {
        defaultView = std::make_unique<TDataView>();
        defaultView->LoadFromReader(reader);
    }

    // The root keeps what its form does not announce (a new book's system groups, say).
    if (root != nullptr)
        TakeGroup(*fRoot, *root, rootParts);
    for (auto& group : flat) {
        // The stored ids of flat groups are not kept. Without M the counter starts at 4, so the
        // first group gets 5. If the root has no child to take them, the groups are freed with the
        // list.
        group->ID = ++counter;
        if (fRoot->ChildCount() > 0)
            fRoot->GroupAt(0)->AddChild(group.release());
    }
    if (defaultView != nullptr) {
        if (fRoot->ChildCount() > 0)
            fRoot->GroupAt(0)->SetDataView(defaultView->Clone());
        fDefaultDataView = std::move(defaultView);
    }
    GroupIdCounter = counter;
    Name = properties.GetString("N", "");
    CustomFieldNames = fieldNames;
}

} // namespace oxbrow
