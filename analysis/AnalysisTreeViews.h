#pragma once
// What the analysis tree reads of the objects its nodes own or refer to whose classes live
// elsewhere: the data view of a node (TDataView), the tag-cloud settings of a frequency table
// (TTagCloudParams), the individual-answers export an export node links to
// (TIndividualAnswersFile) and the source questions of an analysis question item
// (TAnalysisQuestionItem). Each class named implements its view; an object that lacks the view
// counts as having none of what it gives.
//
// The data view and the tag-cloud settings are made by their stored class names ("TDataView",
// "TTagCloudParams") through the model class registry and saved through IEncodedSerializable;
// while no class is registered under the name a node holds none, and writes the flag that
// announces the part as false.
#include <memory>
#include <string>
#include <string_view>

namespace oxbrow {

class TModelObject;
class TObjectCollection;

// TDataView.
class IAnalysisTreeDataView {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(std::string_view name) = 0;
    virtual std::unique_ptr<TModelObject> CloneDataView() const = 0;

protected:
    ~IAnalysisTreeDataView() = default;
};

// TTagCloudParams.
class ITagCloudParamsView {
public:
    virtual std::unique_ptr<TModelObject> CloneTagCloudParams() const = 0;

protected:
    ~ITagCloudParamsView() = default;
};

// TIndividualAnswersFile.
class IIndividualAnswersFileView {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(std::string_view name) = 0;

protected:
    ~IIndividualAnswersFileView() = default;
};

// TAnalysisQuestionItem: its source questions, keyed by the decimal question id; the objects are
// referred to, never owned.
class IAnalysisSourcesView {
public:
    virtual TObjectCollection& SourceQuestions() = 0;

protected:
    ~IAnalysisSourcesView() = default;
};

} // namespace oxbrow
