#pragma once
// The address book of an account: the names of the 100 custom respondent fields, a default data
// view for lists of respondents, and a tree of groups under a root "Racine". Four system groups
// hold the respondents by list status; user groups hold the respondents the user put in them.
// The respondents themselves live in the account's respondent collection, to which the book refers.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/Tree.h"

namespace oxbrow {

class TDataView;
class TLogRespondentCollection;

// Group kinds (G).
enum TGroupKind : uint8_t {
    gkRoot = 0,
    gkContacts = 1,
    gkUser = 2,
    gkUnsubscribed = 3,
    gkInvalidEmails = 4,
    gkInvalidMobiles = 5,
};

// A group: its children are groups it owns; its members refer to the account's respondents
// (keys: respondent ids in decimal; objects may be absent until the next refresh).
class TGroup : public TTree, public IEncodedSerializable {
public:
    TGroup(int32_t id = 0, uint8_t kind = gkRoot);
    ~TGroup() override;

    std::string ClassName() const override;

    // Same id, name, kind, members and a copy of the data view; no children.
    std::unique_ptr<TGroup> Clone() const;

    // A property list (I, N, R, G, D, C), "*", the members (a user group: the plain count and
    // each key; any other: "0"), the data view, the plain child count and each child.
    // Reading also takes the older layout without "*".
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TGroup* GroupAt(int position) const;
    TDataView& DataView() const { return *fDataView; }
    void SetDataView(std::unique_ptr<TDataView> view);

    int32_t ID = 0;        // I
    std::string Name;      // N
    uint8_t Kind = gkRoot; // G
    TObjectCollection Members{0};

private:
    std::unique_ptr<TDataView> fDataView;
};

class TAdressBook : public TModelObject, public IEncodedSerializable {
public:
    // The root "Racine" (id 1) with "Contact" (2), "Emails invalides" (3), "Mobiles invalides" (4)
    // and "Désabonnés" (5), each with the default group view; the counter at 5.
    TAdressBook();
    ~TAdressBook() override;

    std::string ClassName() const override;

    int32_t NextGroupId() { return ++GroupIdCounter; }
    // Replaces the group's view by respondent-field columns 106, 1 .. 13 and 16 .. 25.
    void SetDefaultGroupView(TGroup& group);
    // Applies downloaded respondent changes to the respondents (the records of the entries are
    // taken over or freed); the caller then frees the log's entries.
    void ApplyRespondentLog(TLogRespondentCollection& log);
    // Refills the system groups, binds or drops the members of user groups, and makes group ids
    // unique (a repeated id gets a new one).
    void RefreshGroups();

    // A property list (T true, G false, D false, M, N, CL true, MI true), the 100 field names
    // (coded) and the root group. Reading takes the older layouts too.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TGroup& Root() const { return *fRoot; }
    // Puts another group tree in place of the root's (the old one is freed).
    void SetRoot(std::unique_ptr<TGroup> root) { fRoot = std::move(root); }
    TDataView& DefaultDataView() const { return *fDefaultDataView; }

    int32_t GroupIdCounter = 0; // M
    std::string Name;           // N
    // The account's respondents keyed by id in decimal; set by the owner, never freed here.
    TObjectCollection* Respondents = nullptr;
    std::array<std::string, 100> CustomFieldNames;

private:
    void RefreshGroupTree(TGroup& group, std::set<int32_t>& ids);

    std::unique_ptr<TDataView> fDefaultDataView;
    std::unique_ptr<TGroup> fRoot;
};

} // namespace oxbrow
