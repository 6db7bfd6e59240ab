// The survey's images and documents: linking attributes to the stored containers, decoding the
// pictures, and pruning containers that nothing uses or that repeat another.
#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "items/DrawingItem.h"
#include "items/ItemFactory.h"
#include "respondents/Campaign.h"
#include "reporting/Reports.h"
#include "respondents/CampaignMessages.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "styling/Pictures.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// Attribute names that LinkItemImages looks up one by one. An attribute found under one of them is
// linked if it is a TImageAttribute or derives from it.
constexpr const char* InputImageAttributes[] = {"TWeb2InputImageNormalAttribute", "TWeb2InputImageHoverAttribute",
                                                "TWeb2InputImageSelectedAttribute", "TImageAttribute"};

// Gives null when the id leads to no image container. LinkItemImages passes that null on to
// SetContainer, so a link to an absent image is reset rather than left as it was.
TImageContainer* ContainerOf(const TObjectCollection& images, int32_t id) {
    return dynamic_cast<TImageContainer*>(images.FindByKey(IntToStr(id)));
}

// The picture kinds by MIME type; any other type gives no picture.
struct TMimeKind {
    std::string_view Mime;
    TGraphicKind Kind;
};

// Several spellings lead to one kind, as image/jpg and image/pjpeg both do to gkJpeg. The
// comparison is exact, including case.
constexpr TMimeKind PictureMimeTypes[] = {
    {"image/png", TGraphicKind::gkPng},   {"image/x-png", TGraphicKind::gkPng},
    {"image/jpeg", TGraphicKind::gkJpeg}, {"image/jpg", TGraphicKind::gkJpeg},
    {"image/pjpeg", TGraphicKind::gkJpeg}, {"image/bmp", TGraphicKind::gkBitmap},
    {"image/x-ms-bmp", TGraphicKind::gkBitmap},
};

// Every item tree whose images the survey links and collects: the pages (navigation pages
// included), the template pages, the bodies of the campaigns' e-mails.
std::vector<TDrawingItem*> PageTrees(TSurveyLogicBranch& logic, const TObjectCollection& templatePages,
                                     const TObjectCollection* campaigns) {
    std::vector<TDrawingItem*> trees;
    // This collection is gone when the function returns, while the callers go on using the item
    // pointers taken from it, so the items must belong to something that outlives it.
    const std::unique_ptr<TObjectCollection> pages = logic.GetPages(true, false);
    for (int i = 0; i < pages->Count(); ++i) {
        if (auto* page = dynamic_cast<TDrawingItem*>(pages->ObjectAt(i))) {
            trees.push_back(page);
        }
    }
    for (int i = 0; i < templatePages.Count(); ++i) {
        if (auto* page = dynamic_cast<TDrawingItem*>(templatePages.ObjectAt(i))) {
            trees.push_back(page);
        }
    }
    // A null collection leaves the e-mail bodies out. The document functions pass null, and so
    // does GetUsedImageIDs, which walks the bodies itself.
    if (campaigns != nullptr) {
        for (int i = 0; i < campaigns->Count(); ++i) {
            const auto* campaign = dynamic_cast<const TCampaign*>(campaigns->ObjectAt(i));
            if (campaign == nullptr) {
                continue;
            }
            for (int kind = 0; kind < 3; ++kind) {
                if (TDrawingItem* body = campaign->EMail(kind).BodyPage()) {
                    trees.push_back(body);
                }
            }
        }
    }
    return trees;
}

// Keeps the ids in the order they were first met. The search is linear.
void AddOnce(TStringList& ids, const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

} // namespace

void TSurvey::LinkItemImages(const TObjectCollection& images, TDrawingItem& item) {
    // Depth first without recursion.
    std::vector<TDrawingItem*> stack{&item};
    while (!stack.empty()) {
        TDrawingItem* current = stack.back();
        stack.pop_back();
        TAttributeList& attributes = current->Attributes();
        for (const char* name : InputImageAttributes) {
            if (auto* attribute = dynamic_cast<TImageAttribute*>(attributes.FindAttribute(name))) {
                attribute->SetContainer(ContainerOf(images, attribute->ImageId));
            }
        }
        if (auto* flash = dynamic_cast<TFlashAttribute*>(attributes.FindAttribute("TFlashAttribute"))) {
            flash->SetContainer(ContainerOf(images, flash->ImageId));
        }
        if (auto* background =
                dynamic_cast<TBackGroundAttributeImage*>(attributes.FindAttribute("TBackGroundAttributeImage"))) {
            background->SetContainer(ContainerOf(images, background->ImageId));
        }
        // The linked question is not reached through the children, so it is pushed here. The walk
        // keeps no record of visited items, so links and children must not lead back to an item
        // above them.
        if (const auto* link = dynamic_cast<const IEmailQuestionLinkView*>(current)) {
            if (TDrawingItem* question = link->GetLinkedQuestion()) {
                stack.push_back(question);
            }
        }
        // Pushed last to first because the stack reverses them: of three children, 2, 1 and 0 are
        // pushed, and 0 is visited first. A linked question, pushed earlier, comes after the whole
        // subtree.
        for (int i = current->ChildCount() - 1; i >= 0; --i) {
            stack.push_back(current->GetChild(i));
        }
    }
}

// Points the image attributes at the containers now in fImages, looking them up by id. Dashboards
// link their own images, the other sources go through LinkItemImages.
void TSurvey::LinkImages() {
    for (TDrawingItem* tree : PageTrees(*fLogicTree, *fTemplatePages, fCampaigns.get())) {
        LinkItemImages(*fImages, *tree);
    }
    for (int i = 0; i < fDashboards->Count(); ++i) {
        if (auto* dashboard = dynamic_cast<IDashboardImagesView*>(fDashboards->ObjectAt(i))) {
            dashboard->LinkImages(*fImages);
        }
    }
    for (int i = 0; i < fDiffDataItems->Count(); ++i) {
        if (auto* item = dynamic_cast<TDrawingItem*>(fDiffDataItems->ObjectAt(i))) {
            LinkItemImages(*fImages, *item);
        }
    }
    // The analysis tree may return no collection at all, hence the test before the loop.
    if (const std::unique_ptr<TObjectCollection> questions = fAnalysisTree->GetQuestionItems()) {
        for (int i = 0; i < questions->Count(); ++i) {
            if (auto* item = dynamic_cast<TDrawingItem*>(questions->ObjectAt(i))) {
                LinkItemImages(*fImages, *item);
            }
        }
    }
}

// The same stack walk as LinkItemImages, except that it does not follow e-mail question links. The
// attribute's document takes its contents from the collection given.
void TSurvey::LinkItemDocuments(const TObjectCollection& documents, TDrawingItem& item) {
    std::vector<TDrawingItem*> stack{&item};
    while (!stack.empty()) {
        TDrawingItem* current = stack.back();
        stack.pop_back();
        if (auto* attribute =
                dynamic_cast<TDocumentAttribute*>(current->Attributes().FindAttribute("TDocumentAttribute"))) {
            attribute->Document().FillContents(documents);
        }
        for (int i = current->ChildCount() - 1; i >= 0; --i) {
            stack.push_back(current->GetChild(i));
        }
    }
}

void TSurvey::LinkDocuments() {
    for (TDrawingItem* tree : PageTrees(*fLogicTree, *fTemplatePages, nullptr)) {
        LinkItemDocuments(*fDocuments, *tree);
    }
}

void TSurvey::LoadImagePictures(const std::string& placeholderFile) {
    for (int i = 0; i < fImages->Count(); ++i) {
        auto* container = dynamic_cast<TImageContainer*>(fImages->ObjectAt(i));
        if (container == nullptr) {
            continue;
        }
        // The try block stands inside the loop so that one picture that cannot be read does not
        // stop the others from loading.
        try {
            // Flash content is not decoded. Such a container shows the placeholder picture, read
            // from the file for each of them.
            if (container->MimeType == "application/x-shockwave-flash") {
                container->Picture.LoadFromFile(placeholderFile);
                continue;
            }
            const auto* known = std::find_if(std::begin(PictureMimeTypes), std::end(PictureMimeTypes),
                                             [&](const TMimeKind& entry) { return entry.Mime == container->MimeType; });
            if (known == std::end(PictureMimeTypes)) {
                continue;
            }
            // Decoding goes into a separate graphic, handed over only once it has succeeded. If
            // LoadFromBytes throws, SetGraphic is not reached and the container's picture stays as
            // it was.
            auto graphic = std::make_unique<TGraphic>(known->Kind);
            graphic->LoadFromBytes(container->Bytes);
            container->Picture.SetGraphic(std::move(graphic));
        } catch (const std::exception&) {
            // The container keeps no new picture.
        }
    }
}

// Returns a stored container with the same bytes if there is one, and the newly loaded one is then
// freed on return. Calling it twice for one resource therefore gives one image, as long as the
// first is still stored.
TImageContainer& TSurvey::AddImageFromResource(const std::string& resourceName) {
    auto container = std::make_unique<TImageContainer>();
    container->LoadFromResource(resourceName);
    for (int i = 0; i < fImages->Count(); ++i) {
        auto* existing = dynamic_cast<TImageContainer*>(fImages->ObjectAt(i));
        if (existing != nullptr && existing->SameBytes(*container)) {
            return *existing;
        }
    }
    // The id is requested only after the search has failed, so reusing an image takes no new one.
    container->ImageId = NewMultipleImageID();
    // The reference is taken before release() empties the pointer. The order in which the
    // arguments of Add are evaluated is not fixed, so reading the id through container there could
    // meet a null pointer.
    TImageContainer& added = *container;
    fImages->Add(IntToStr(added.ImageId), container.release());
    return added;
}

// RemoveUnusedImages deletes what is not listed here, so a new place that can refer to an image
// must be added to this method as well as to LinkImages. Reports appear here although LinkImages
// does not visit them.
TStringList TSurvey::GetUsedImageIDs() const {
    TStringList ids;
    for (TDrawingItem* tree : PageTrees(*fLogicTree, *fTemplatePages, nullptr)) {
        CollectImageIds(*tree, ids);
    }
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        const auto* campaign = dynamic_cast<const TCampaign*>(fCampaigns->ObjectAt(i));
        if (campaign == nullptr) {
            continue;
        }
        for (int kind = 0; kind < 3; ++kind) {
            if (const TDrawingItem* body = campaign->EMail(kind).BodyPage()) {
                CollectImageIds(*body, ids);
            }
        }
    }
    for (int i = 0; i < fReports->Count(); ++i) {
        if (const auto* report = dynamic_cast<const TReport*>(fReports->ObjectAt(i))) {
            // Added without checking that such an image exists. An id without a container does no
            // harm, as RemoveUnusedImages starts from the stored keys and looks them up in this
            // list.
            AddOnce(ids, IntToStr(report->ImageID));
        }
    }
    for (int i = 0; i < fDashboards->Count(); ++i) {
        if (const auto* dashboard = dynamic_cast<const IDashboardImagesView*>(fDashboards->ObjectAt(i))) {
            dashboard->CollectImageIds(ids);
        }
    }
    for (int i = 0; i < fDiffDataItems->Count(); ++i) {
        if (const auto* item = dynamic_cast<const TDrawingItem*>(fDiffDataItems->ObjectAt(i))) {
            CollectImageIds(*item, ids);
        }
    }
    if (const std::unique_ptr<TObjectCollection> questions = fAnalysisTree->GetQuestionItems()) {
        for (int i = 0; i < questions->Count(); ++i) {
            if (const auto* item = dynamic_cast<const TDrawingItem*>(questions->ObjectAt(i))) {
                CollectImageIds(*item, ids);
            }
        }
    }
    return ids;
}

// Covers the same trees as LinkDocuments, pages and template pages, and the two should stay in
// step because RemoveUnusedDocuments relies on this list.
TStringList TSurvey::GetUsedDocumentIDs() const {
    TStringList ids;
    for (TDrawingItem* tree : PageTrees(*fLogicTree, *fTemplatePages, nullptr)) {
        CollectDocumentIds(*tree, ids);
    }
    return ids;
}

void TSurvey::RemoveUnusedImages() {
    const TStringList used = GetUsedImageIDs();
    const std::set<std::string> usedSet(used.begin(), used.end());
    // Goes backwards so that a deletion does not shift entries still to be checked. Keys and used
    // ids are compared as text, so both must be plain decimal.
    for (int i = fImages->Count() - 1; i >= 0; --i) {
        if (usedSet.count(fImages->KeyAt(i)) == 0) {
            fImages->Delete(i);
        }
    }
}

// Repeats are found by ImageId, not by content, and the first entry of an id stays. With ids 5, 7,
// 5 the entry at index 2 is deleted.
void TSurvey::RemoveDuplicateImages() {
    std::set<int32_t> seen;
    std::vector<int> repeated;
    for (int i = 0; i < fImages->Count(); ++i) {
        const auto* container = dynamic_cast<const TImageContainer*>(fImages->ObjectAt(i));
        if (container == nullptr) {
            continue;
        }
        if (!seen.insert(container->ImageId).second) {
            repeated.push_back(i);
        }
    }
    // The noted positions ascend, so deleting from the back keeps the remaining ones valid: for 2
    // and 4, entry 4 goes first and 2 still points at the right entry.
    for (auto it = repeated.rbegin(); it != repeated.rend(); ++it) {
        fImages->Delete(*it);
    }
}

// Returns the ids of the deleted documents in collection order, so the caller can act on them.
std::vector<int32_t> TSurvey::RemoveUnusedDocuments() {
    const TStringList used = GetUsedDocumentIDs();
    const std::set<std::string> usedSet(used.begin(), used.end());
    std::vector<int32_t> deleted;
    // The index moves on only when an entry stays, since after a deletion the next one slides into
    // its place. With keys "3", "8", "9" and "8" in use, index 0 deletes "3", then keeps "8", and
    // index 1 deletes "9", giving 3 and 9.
    for (int i = 0; i < fDocuments->Count();) {
        if (usedSet.count(fDocuments->KeyAt(i)) == 0) {
            // The key must be read before the entry is deleted. A key that is not a number is
            // reported as 0.
            deleted.push_back(StrToIntDef(fDocuments->KeyAt(i), 0));
            fDocuments->Delete(i);
        } else {
            ++i;
        }
    }
    return deleted;
}

} // namespace oxbrow
