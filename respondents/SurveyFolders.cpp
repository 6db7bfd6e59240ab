#include "respondents/SurveyFolders.h"

#include <memory>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "Commun/ValueStream.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

namespace {

// The fewest bytes of a folder's form: its property list ("*" and the number of entries).
constexpr int64_t MinFolderSize = 2 * MinRecordSize;

// What a folder's form holds before its children.
struct TFolderHead {
    std::string Name;
    int32_t ID = -1;
    uint8_t ST = 0;
    int32_t SO = 1;
    bool HasKeys = false;
    TStringList Keys;
    bool HasChildren = false;
    int32_t ChildCount = 0;
};

int32_t ReadPlainCount(TAnsiDecodeReader& reader, int64_t itemSize) {
    const int32_t count = StrToInt(reader.ReadPlainString());
    reader.Reader().CheckCount(count, itemSize);
    return count;
}

TFolderHead ReadFolderHead(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TFolderHead head;
    head.Name = properties.GetString("N", "");
    (void)properties.GetInteger("T", 0); // the folder keeps the type its constructor gave it
    head.ID = properties.GetInteger("ID", -1);
    head.ST = static_cast<uint8_t>(properties.GetInteger("ST", 0));
    head.SO = properties.GetInteger("SO", 1);
    head.HasKeys = properties.GetBoolean("S", false);
    head.HasChildren = properties.GetBoolean("C", false);
    if (head.HasKeys) {
        const int32_t count = ReadPlainCount(reader, MinRecordSize);
        head.Keys.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            head.Keys.push_back(reader.ReadPlainString());
        }
    }
    if (head.HasChildren) {
        head.ChildCount = ReadPlainCount(reader, MinFolderSize);
    }
    return head;
}

// Everything but the children.
void ApplyFolderHead(TSurveyFolder& folder, TFolderHead& head) {
    folder.Name = std::move(head.Name);
    folder.ID = head.ID;
    folder.ST = head.ST;
    folder.SO = head.SO;
    if (head.HasKeys) {
        folder.SurveyKeys().Clear();
        for (std::string& key : head.Keys) {
            folder.SurveyKeys().Add(std::move(key), nullptr);
        }
    }
}

void WriteFolderHead(TAnsiEncodeWriter& writer, const TSurveyFolder& folder) {
    TPropertyList properties;
    properties.SetString("N", folder.Name);
    properties.SetInteger("T", folder.FolderType());
    properties.SetInteger("ID", folder.ID);
    properties.SetBoolean("S", true);
    properties.SetBoolean("C", true);
    properties.SetInteger("ST", folder.ST);
    properties.SetInteger("SO", folder.SO);
    properties.SaveToWriter(writer);
    const TObjectCollection& keys = folder.SurveyKeys();
    writer.WritePlainString(IntToStr(keys.Count()));
    for (int i = 0; i < keys.Count(); ++i) {
        writer.WritePlainString(keys.KeyAt(i));
    }
    writer.WritePlainString(IntToStr(folder.ChildCount()));
}

// Frees every child of the node, deepest folders first, one at a time: each folder is freed
// once it has no children left, so no destructor goes down the tree.
void FreeChildFolders(TTree& root) {
    std::vector<TTree*> path{&root};
    while (!path.empty()) {
        TTree* node = path.back();
        const int count = node->ChildCount();
        if (count > 0) {
            TTree* last = node->ChildAt(count - 1);
            if (dynamic_cast<TSurveyFolder*>(last) != nullptr && last->ChildCount() > 0) {
                path.push_back(last);
            } else {
                node->DeleteChildAt(count - 1);
            }
        } else {
            path.pop_back();
        }
    }
}

} // namespace

TSurveyFolder::TSurveyFolder(int32_t folderID, std::string name, int32_t folderType)
    : TTree(0, true), Name(std::move(name)), ID(folderID), fFolderType(folderType), fSurveyKeys(0, true) {}

TSurveyFolder::~TSurveyFolder() {
    FreeChildFolders(*this);
}

std::string TSurveyFolder::ClassName() const {
    return "TSurveyFolder";
}

TSurveyFolder& TSurveyFolder::FolderAt(int position) const {
    auto* folder = dynamic_cast<TSurveyFolder*>(ChildAt(position));
    if (folder == nullptr) {
        throw Exception("No survey folder at position " + IntToStr(position));
    }
    return *folder;
}

void TSurveyFolder::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // Depth first, each folder's head before its children, with the path kept on the heap.
    struct TFrame {
        const TSurveyFolder* Folder;
        int Next;
    };
    WriteFolderHead(writer, *this);
    std::vector<TFrame> path{{this, 0}};
    while (!path.empty()) {
        const size_t top = path.size() - 1;
        const TSurveyFolder* folder = path[top].Folder;
        if (path[top].Next < folder->ChildCount()) {
            const TSurveyFolder& child = folder->FolderAt(path[top].Next++);
            WriteFolderHead(writer, child);
            path.push_back({&child, 0});
        } else {
            path.pop_back();
        }
    }
}

void TSurveyFolder::LoadFromReader(TAnsiDecodeReader& reader) {
    TFolderHead head = ReadFolderHead(reader);
    // The children are read aside, with the path kept on the heap, so that bad data leaves the
    // folder as it was and deep nesting cannot exhaust the stack.
    std::vector<std::unique_ptr<TSurveyFolder>> children;
    if (head.HasChildren) {
        struct TFrame {
            TSurveyFolder* Folder; // nullptr for this folder's own children
            int32_t Left;
        };
        std::vector<TFrame> path{{nullptr, head.ChildCount}};
        children.reserve(static_cast<size_t>(head.ChildCount));
        while (!path.empty()) {
            TFrame& top = path.back();
            if (top.Left == 0) {
                path.pop_back();
                continue;
            }
            --top.Left;
            TSurveyFolder* parent = top.Folder;
            auto child = std::make_unique<TSurveyFolder>(-1, "", 1);
            TFolderHead childHead = ReadFolderHead(reader);
            ApplyFolderHead(*child, childHead);
            TSurveyFolder* added = child.get();
            if (parent != nullptr) {
                parent->AddChild(added);
                child.release();
            } else {
                children.push_back(std::move(child));
            }
            if (childHead.HasChildren) {
                path.push_back({added, childHead.ChildCount});
            }
        }
    }

    ApplyFolderHead(*this, head);
    if (head.HasChildren) {
        FreeChildFolders(*this);
        for (auto& child : children) {
            AddChild(child.get());
            child.release();
        }
    }
}

} // namespace oxbrow
