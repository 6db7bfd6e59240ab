#include "analysis/AnalysisTree.h"

#include <utility>

namespace oxbrow {

TAnalysisTree::TAnalysisTree() : TTree(0, true) {}

TAnalysisTree::~TAnalysisTree() = default;

TAnalysisTree* TAnalysisTree::NodeAt(int position) const {
    return dynamic_cast<TAnalysisTree*>(ChildAt(position));
}

TAnalysisTree* TAnalysisTree::ParentNode() const {
    return dynamic_cast<TAnalysisTree*>(Parent());
}

TAnalysisTreeGroup::TAnalysisTreeGroup() = default;

std::unique_ptr<TAnalysisTreeGroup> TAnalysisTreeGroup::CreateNamed(int32_t id, std::string name,
                                                                    uint8_t kind) {
    auto group = std::make_unique<TAnalysisTreeGroup>();
    group->ID = id;
    group->Name = std::move(name);
    group->Kind = kind;
    group->DashboardFlag = false;
    group->DashboardID = 0;
    return group;
}

std::string TAnalysisTreeGroup::ClassName() const {
    return "TAnalysisTreeGroup";
}

} // namespace oxbrow
