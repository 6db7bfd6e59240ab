#pragma once
// The analysis tree of a survey: the catalogue of its analysis objects. Its nodes are groups and
// leaves; every node has an integer id, unique within its survey and drawn from the survey's
// analysis-tree counter, and owns its children in order.
//
// A new survey's root is a group of kind agkRoot named "Root" that holds the standard groups.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/Tree.h"

namespace oxbrow {

// Group kinds (AT), as stored.
enum TAnalysisGroupKind : uint8_t {
    agkRoot = 0,                  // the root; accepts no leaf
    agkAnalysisVariables = 1,     // "VP#9#27"
    agkFrequencyTables = 2,       // "Questions#9#27"
    agkDataViews = 3,             // "VDD#9#27"
    agkInteractiveTables = 4,     // "ITables#9#27"
    agkDashboardGroup = 5,        // a dashboard's sub-group inside a group of another kind
    agkIndividualAnswerFiles = 6, // "FI#9#27"
};

// The base of every node.
class TAnalysisTree : public TTree {
public:
    ~TAnalysisTree() override;

    // The child at the position as a node (nullptr for a child that is no analysis node); a
    // position out of range raises the list-index error.
    TAnalysisTree* NodeAt(int position) const;
    // The parent node, or nullptr at a root.
    TAnalysisTree* ParentNode() const;

    int32_t ID = -1; // I
    int32_t IP = -1; // IP: kept with the node, no other use

protected:
    TAnalysisTree();
};

class TAnalysisTreeGroup : public TAnalysisTree {
public:
    // Kind 0, an empty name, FD false, FI -1.
    TAnalysisTreeGroup();
    // A group with the id, name and kind; FD false, FI 0.
    static std::unique_ptr<TAnalysisTreeGroup> CreateNamed(int32_t id, std::string name, uint8_t kind);

    std::string ClassName() const override;

    uint8_t Kind = agkRoot;     // AT
    std::string Name;           // GN: a standard group's key, or the name shown
    bool DashboardFlag = false; // FD: a dashboard's sub-group
    int32_t DashboardID = -1;   // FI: the dashboard of a sub-group
};

} // namespace oxbrow
