#pragma once
// TSurveyFolder: a node of the folder trees that sort an account's surveys. Each folder holds the
// decimal ids of the surveys filed in it and owns its child folders.
#include <cstdint>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/Tree.h"

namespace oxbrow {

// Tag form: a property list N, T, ID, ST, SO and the flags S and C (both written true); the
// number of survey keys and each key, as plain strings; the number of child folders as a plain
// string and each child's own form.
//
// Reading: the folder keeps the type its constructor gave it (T is read and dropped); absent
// tags give an empty name, ID -1, ST 0 and SO 1. When S is true the survey keys are replaced by
// those read; when C is true the children are replaced by folders read with this same form, each
// created with id -1, no name and type 1. Bad data changes nothing. Reading, writing and freeing
// walk the tree without recursion, so any depth is safe.
class TSurveyFolder : public TTree, public IEncodedSerializable {
public:
    // ST 0 and SO 1.
    TSurveyFolder(int32_t folderID, std::string name, int32_t folderType);
    // Frees the whole subtree one folder at a time.
    ~TSurveyFolder() override;

    std::string ClassName() const override;

    int32_t FolderType() const { return fFolderType; }

    // The child at a position; Exception when it is not a TSurveyFolder.
    TSurveyFolder& FolderAt(int position) const;

    // The decimal ids of the surveys filed here, with nil objects.
    TObjectCollection& SurveyKeys() { return fSurveyKeys; }
    const TObjectCollection& SurveyKeys() const { return fSurveyKeys; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Name; // N
    int32_t ID;       // ID: 0 and 1 for the two roots of an account
    uint8_t ST = 0;   // ST: kept and written back
    int32_t SO = 1;   // SO: kept and written back

private:
    int32_t fFolderType; // T: 0 for an account's roots, 1 for every folder read as a child
    TObjectCollection fSurveyKeys;
};

} // namespace oxbrow
