// The synchronisation manager's survey and campaign transfer: downloads through the local caches
// that the server's MD5 digests confirm, uploads of what the server lacks or holds otherwise.
#include <algorithm>
#include <map>

#include "Commun/BytesAndFiles.h"
#include "Commun/Digests.h"
#include "Commun/Documents.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectForms.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "Commun/Utils.h"
#include "reporting/DashBoard.h"
#include "reporting/Reports.h"
#include "respondents/Campaign.h"
#include "respondents/UserAccount.h"
#include "survey/MultilingualRepository.h"
#include "survey/PagesToPublish.h"
#include "survey/SurveyLogic.h"
#include "respondents/SurveyHeaders.h"
#include "session/ComManager.h"
#include "styling/ImageAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

constexpr int FormBuffer = 1024;

std::string CachePath(const std::string& folder, const std::string& name) {
    return JoinPath(folder, name, false, '/');
}

// Account 5 and survey 12 give "S5-12.srz". The account is part of the name, so two accounts can
// share one cache folder without reading each other's surveys.
std::string SurveyCacheName(int32_t ua, int32_t survey) {
    return "S" + IntToStr(ua) + "-" + IntToStr(survey) + ".srz";
}

// The order is account, survey, campaign: 5, 12 and 3 give "C5-12-3.srz". The saving and the
// loading function both build the name here, so a change of format turns every existing cache file
// into a miss.
std::string CampaignCacheName(int32_t ua, int32_t survey, int32_t campaign) {
    return "C" + IntToStr(ua) + "-" + IntToStr(survey) + "-" + IntToStr(campaign) + ".srz";
}

// The prefix tells the program's own Exception type from other standard exceptions in the log: a
// std::runtime_error holding "x" becomes "std::exception-x".
std::string ExceptionText(const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    return std::string(own != nullptr ? "Exception" : "std::exception") + "-" + e.what();
}

} // namespace

// Saving is best effort: a write that fails is logged and swallowed, so a full disk or a missing
// folder does not fail the transfer that has just succeeded. An empty folder name switches the
// cache off. The text is the hexadecimal form of the compressed survey, the same form that
// GetASurvey digests and decodes.
void BackUpSurvey(const std::string& cacheFolder, const std::string& text, int32_t ua, int32_t survey) {
    if (cacheFolder.empty())
        return;
    const std::string file = CachePath(cacheFolder, SurveyCacheName(ua, survey));
    try {
        WriteTextFile(text, file);
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, "Erreur pendant la sauvegarde des fichiers bck de la survey " + IntToStr(ua) +
                                            "-" + IntToStr(survey) + " dans le fichier [" + file + "] | " +
                                            ExceptionText(e));
    }
}

// No folder and an unreadable file both give the empty text, which GetASurvey takes as a cache
// miss and answers with a download.
std::string LoadSurveyBackUp(const std::string& cacheFolder, int32_t ua, int32_t survey) {
    if (cacheFolder.empty())
        return {};
    try {
        return ReadTextFile(CachePath(cacheFolder, SurveyCacheName(ua, survey)));
    } catch (const std::exception&) {
        return {};
    }
}

// The campaign comes before the survey here, while LoadCampaignBackUp takes the survey first. All
// three are int32_t, so swapped arguments compile and merely name another file. Unlike a failed
// survey save, a failed campaign save is not even logged.
void BackUpCampaign(const std::string& cacheFolder, const std::string& text, int32_t ua, int32_t campaign,
                    int32_t survey) {
    if (cacheFolder.empty())
        return;
    try {
        WriteTextFile(text, CachePath(cacheFolder, CampaignCacheName(ua, survey, campaign)));
    } catch (const std::exception&) {
    }
}

std::string LoadCampaignBackUp(const std::string& cacheFolder, int32_t ua, int32_t survey, int32_t campaign) {
    if (cacheFolder.empty())
        return {};
    try {
        return ReadTextFile(CachePath(cacheFolder, CampaignCacheName(ua, survey, campaign)));
    } catch (const std::exception&) {
        return {};
    }
}

// The cached copy is used only when the server confirms its digest, so the server is asked on
// every call, even on a cache hit. A failure is logged with both identifiers and thrown again, so
// the caller never receives a null survey.
std::unique_ptr<TSurvey> TComManager::GetASurvey(int32_t ua, int32_t survey, const std::string& cacheFolder) {
    try {
        const std::string cached = LoadSurveyBackUp(cacheFolder, ua, survey);
        TBytes bytes;
        // An empty cache sends the digest of the empty text and is never decoded.
        if (VerifySurveyHash(ua, survey, MD5HexOfText(cached)) && !cached.empty()) {
            bytes = HexToBytes(cached);
        } else {
            // The download arrives as bytes but is cached as hexadecimal text. The digest is taken
            // over that text, so the next call can check the file just as it was read.
            bytes = GetSurvey(ua, survey);
            BackUpSurvey(cacheFolder, BytesToHex(bytes), ua, survey);
        }
        auto result = std::make_unique<TSurvey>();
        EncodedObjectFromCompressedBytes(bytes, *result, FormBuffer);
        // A survey stored without an account takes the one it was asked for; an account already
        // set is kept.
        if (result->IDUA == 0)
            result->IDUA = ua;
        return result;
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, "Erreur pendant le chargement de la survey IDUA:" + IntToStr(ua) +
                                            ", IDS:" + IntToStr(survey) + " | " + ExceptionText(e));
        throw;
    }
}

// Works as GetASurvey does, except that the campaign text is cached and decoded as received, with
// no hexadecimal or compression step in this method.
std::unique_ptr<TCampaign> TComManager::GetACampaign(int32_t ua, int32_t survey, const std::string& cacheFolder,
                                                     int32_t campaign) {
    try {
        const std::string cached = LoadCampaignBackUp(cacheFolder, ua, survey, campaign);
        std::string text;
        if (VerifyCampaignHash(ua, survey, campaign, MD5HexOfText(cached)) && !cached.empty()) {
            text = cached;
        } else {
            text = TSOAPSecureManager::GetCampaign(ua, campaign, survey);
            BackUpCampaign(cacheFolder, text, ua, campaign, survey);
        }
        auto result = std::make_unique<TCampaign>();
        EncodedObjectFromText(text, *result, FormBuffer);
        return result;
    } catch (const std::exception& e) {
        RootLog(TLogLevel::Error, "Erreur pendant le chargement de la campagne IDUA:" + IntToStr(ua) +
                                            ", IDS:" + IntToStr(survey) + ", IDC:" + IntToStr(campaign) + " | " +
                                            ExceptionText(e));
        throw;
    }
}

std::unique_ptr<TSurvey> TComManager::GetSurveyWithImagesDocumentsAndCampaigns(int32_t ua, int32_t surveyID,
                                                                               const TStringList* allowedCampaigns,
                                                                               const std::string& cacheFolder) {
    RootLog(TLogLevel::Debug, "GetSurveyWithImagesDocumentsAndCampaigns -> pIDUserAccount:" + IntToStr(ua) +
                                        ", pIDSurvey:" + IntToStr(surveyID) + ", pRepBCK:" + cacheFolder);
    std::unique_ptr<TSurvey> survey = GetASurvey(ua, surveyID, cacheFolder);

    // Campaigns the server lists but the survey does not hold get a null placeholder under their
    // identifier. The loop below then treats them like the others, replacing each by a loaded
    // campaign or deleting it.
    TAllowedCampaigns allowed;
    GetAllSurveysCampaignNames(ua, allowed);
    TStringList ids;
    allowed.GetCampaignIDs(surveyID, &ids);
    TObjectCollection& campaigns = survey->Campaigns();
    for (const std::string& id : ids)
        if (!campaigns.ContainsKey(id))
            campaigns.Add(id, nullptr);
    StepProgress(1);

    // The index advances only when an entry is kept, because Delete moves the next entry into the
    // current position. With keys 1, 2, 3 and only 1 and 3 allowed, index 1 first deletes 2 and
    // then loads 3. A null list of allowed campaigns keeps them all.
    for (int i = 0; i < campaigns.Count();) {
        const std::string key = campaigns.KeyAt(i);
        if (allowedCampaigns == nullptr ||
            std::find(allowedCampaigns->begin(), allowedCampaigns->end(), key) != allowedCampaigns->end()) {
            std::unique_ptr<TCampaign> campaign = GetACampaign(ua, surveyID, cacheFolder, StrToInt(key));
            // The campaign keeps a plain pointer to the survey. It stays valid when the unique_ptr
            // is returned, since the survey object itself does not move, but not after the survey
            // is destroyed.
            campaign->SetSurvey(survey.get());
            campaigns.ReplaceAt(i, campaign.release());
            ++i;
        } else {
            campaigns.Delete(i);
        }
    }
    StepProgress(1);

    // Images and documents do not go through the cache: both collections are emptied and refilled
    // from the server with what the survey uses. The ContainsKey test fetches an identifier listed
    // twice only once.
    survey->Images().Clear();
    for (const std::string& id : survey->GetUsedImageIDs()) {
        if (survey->Images().ContainsKey(id))
            continue;
        auto image = std::make_unique<TImageContainer>();
        image->ImageId = StrToInt(id);
        image->Bytes = GetImage(ua, surveyID, image->ImageId, image->MimeType);
        survey->Images().Add(id, image.release());
    }
    survey->Documents().Clear();
    for (const std::string& id : survey->GetUsedDocumentIDs()) {
        if (survey->Documents().ContainsKey(id))
            continue;
        auto document = std::make_unique<TDocumentContainer>();
        document->SetId(StrToInt(id));
        // GetDocument hands back type, size and name through these variables, which are then
        // stored through the setters.
        std::string mime, name;
        int32_t size = 0;
        TBytes bytes = GetDocument(ua, surveyID, document->Id(), mime, size, name);
        document->SetBytes(std::move(bytes));
        document->SetMimeType(std::move(mime));
        document->SetSize(size);
        document->SetName(std::move(name));
        survey->Documents().Add(id, document.release());
    }
    // Linking comes last because it needs both collections filled.
    survey->LinkImages();
    survey->LinkDocuments();
    return survey;
}

// Changes the caller's survey: unused and duplicate images go first, so they are not uploaded, and
// the links are rebuilt on what remains. An image counts as present by its identifier alone; its
// content is not compared.
void TComManager::PostMissingImages(int32_t ua, TSurvey& survey) {
    survey.RemoveUnusedImages();
    survey.RemoveDuplicateImages();
    survey.LinkImages();
    const std::vector<int32_t> present = GetImagesCollecIDs(ua, survey.ID);
    StepProgress(1);
    for (int i = 0; i < survey.Images().Count(); ++i) {
        const auto* image = dynamic_cast<const TImageContainer*>(survey.Images().ObjectAt(i));
        if (image != nullptr && std::find(present.begin(), present.end(), image->ImageId) == present.end())
            PostImage(ua, survey.ID, *image);
    }
}

void TComManager::PostMissingDocuments(int32_t ua, TSurvey& survey) {
    // The identifiers removed locally are kept so that the same documents can be deleted on the
    // server, which happens only after the missing ones have been posted.
    const std::vector<int32_t> removed = survey.RemoveUnusedDocuments();
    const std::vector<int32_t> present = GetDocumentsCollecIDs(ua, survey.ID);
    StepProgress(1);
    for (int i = 0; i < survey.Documents().Count(); ++i) {
        const auto* document = dynamic_cast<const TDocumentContainer*>(survey.Documents().ObjectAt(i));
        if (document != nullptr && std::find(present.begin(), present.end(), document->Id()) == present.end())
            PostDocument(ua, survey.ID, *document);
    }
    DeleteDocuments(removed, ua, survey.ID);
}

void TComManager::InitializeImageSeqID(int32_t ua, const TSurvey& survey) {
    // The comparison is numeric, so "12" beats "9", and an identifier that is not a number counts
    // as 0. A survey without images sends 0, whereas the document counterpart below sends -1.
    int32_t highest = 0;
    for (const std::string& id : survey.GetUsedImageIDs())
        highest = std::max(highest, StrToIntDef(id, 0));
    TSOAPSecureManager::InitializeImageSeqID(ua, survey.ID, highest);
}

void TComManager::InitializeDocumentSeqID(int32_t ua, const TSurvey& survey) {
    int32_t highest = -1;
    for (const std::string& id : survey.GetUsedDocumentIDs())
        highest = std::max(highest, StrToIntDef(id, -1));
    TSOAPSecureManager::InitializeDocumentSeqID(ua, survey.ID, highest);
}

// The survey goes last, after the image and document steps, which may alter it, so the encoded
// form reflects their removals. Campaigns and survey are each sent only when the server does not
// confirm their digest, and each cache file is written only after its post has returned.
void TComManager::PostSurveyWithImagesDocumentsAndCampaigns(int32_t ua, TSurvey& survey,
                                                            const std::string& cacheFolder, bool publish) {
    PostMissingImages(ua, survey);
    PostMissingDocuments(ua, survey);
    StepProgress(1);
    for (int i = 0; i < survey.Campaigns().Count(); ++i) {
        if (const auto* campaign = dynamic_cast<const TCampaign*>(survey.Campaigns().ObjectAt(i))) {
            const std::string text = EncodedObjectToText(*campaign, FormBuffer);
            if (!VerifyCampaignHash(ua, survey.ID, campaign->Settings.ID, MD5HexOfText(text))) {
                TSOAPSecureManager::PostCampaign(ua, survey.ID, text);
                BackUpCampaign(cacheFolder, text, ua, campaign->Settings.ID, survey.ID);
            }
        }
        StepProgress(1);
    }
    const TBytes bytes = EncodedObjectToCompressedBytes(survey, FormBuffer);
    const std::string hex = BytesToHex(bytes);
    // The digest is taken over the hexadecimal text, as in GetASurvey, so the file saved here is a
    // hit at the next download if the server still holds this version. The publish flag travels
    // only with the post: a confirmed digest sends nothing.
    if (!VerifySurveyHash(ua, survey.ID, MD5HexOfText(hex))) {
        PostSurvey(ua, bytes, publish);
        BackUpSurvey(cacheFolder, hex, ua, survey.ID);
    }
    StepProgress(1);
}

// Compares local page fingerprints with the server's. With server a=1, b=2, c=3 and local b=2,
// c=9, d=4, page a is deleted, c is deleted and published again, d is published and b is left
// alone.
void TComManager::PublishChangedPages(int32_t ua, TSurvey& survey) {
    std::unique_ptr<TObjectCollection> pages = survey.LogicTree().GetPages(true, false);
    TPagesToPublish local(true);
    local.AddPages(*pages, survey.Title);
    std::map<std::string, std::string> server;
    for (const std::string& line : SplitLines(GetPublishedPagesHash(ua, survey.ID))) {
        // Only the first equals sign separates, so "p=x=y" gives key "p" and fingerprint "x=y".
        // Lines without one are skipped.
        const size_t equal = line.find('=');
        if (equal != std::string::npos)
            server[line.substr(0, equal)] = line.substr(equal + 1);
    }
    StepProgress(2);

    // The binary search needs a list already in CompareText order. That holds for changed, which
    // starts empty and is filled only through this function. A key that CompareText finds equal to
    // one present is not inserted again.
    const auto sortedInsert = [](TStringList& list, const std::string& key) {
        const auto at = std::lower_bound(list.begin(), list.end(), key,
                                         [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
        if (at == list.end() || CompareText(*at, key) != 0)
            list.insert(at, key);
    };
    TStringList deleted, changed, added;
    for (const auto& [key, fingerprint] : server) {
        const auto* page = dynamic_cast<const TPageTORepublish*>(local.Pages().FindByKey(key));
        if (page == nullptr)
            deleted.push_back(key);
        else if (page->H != fingerprint)
            sortedInsert(changed, key);
    }
    for (int i = 0; i < local.Pages().Count(); ++i)
        if (server.find(local.Pages().KeyAt(i)) == server.end())
            added.push_back(local.Pages().KeyAt(i));
    StepProgress(1);

    // Changed pages are deleted along with the obsolete ones before being published anew. This
    // must precede the merge of the added pages into changed, or pages the server never had would
    // be in the deletion list.
    deleted.insert(deleted.end(), changed.begin(), changed.end());
    if (!deleted.empty())
        DeletePublishedPages(ua, survey.ID, GetCommaText(deleted));
    StepProgress(2);

    for (const std::string& key : added)
        sortedInsert(changed, key);
    if (changed.empty())
        return;
    // The batch refers to pages held by local, which must therefore outlive the loop.
    TPagesToPublish batch(false);
    batch.SetRepository(survey.BuildMultilingualRepository(nullptr));
    batch.S = survey.Title;
    size_t next = 0;
    // Pages go out in groups of at most five: twelve pages make calls of 5, 5 and 2. Clearing the
    // batch after each call keeps pages already sent out of the next one.
    while (next < changed.size()) {
        for (size_t n = 0; n < 5 && next < changed.size(); ++n, ++next)
            batch.Pages().Add(changed[next], local.Pages().FindByKey(changed[next]));
        PublishPages(ua, survey.ID, batch);
        batch.Pages().Clear();
        StepProgress(5);
    }
}

void TComManager::UnPublishSurvey(int32_t ua, TSurvey& survey) {
    // Set on the caller's own survey before it is encoded, and not reset afterwards, even if the
    // encoding or the call fails.
    survey.W = false;
    // The header refers to the caller's survey for the time of the call only.
    TSurveyHeader header(survey.ID, std::unique_ptr<TSurvey>(&survey), survey.Name);
    std::string text;
    try {
        text = EncodedObjectToText(header, FormBuffer);
    } catch (...) {
        // The header holds the survey in a unique_ptr, so leaving without detaching would delete
        // an object the caller still owns. Both the failing and the normal path must therefore
        // detach and release it.
        header.DetachSurvey().release();
        throw;
    }
    header.DetachSurvey().release();
    TSOAPSecureManager::UnPublishSurvey(ua, survey.ID, text);
}

void TComManager::GetHTMLDynReportURL(const TUserAccount& account, const TSurvey& survey, std::string& url,
                                      const std::string& baseURL, bool secure, const std::string& ssoName,
                                      int32_t report) {
    // A base address given by the caller wins and skips the search. Otherwise the account's CRU
    // setting chooses between the address of the report found and that of the account. If no
    // report has the identifier, the base stays empty.
    std::string base = baseURL;
    if (base.empty()) {
        for (int i = 0; i < survey.Reports().Count(); ++i) {
            const auto* found = dynamic_cast<const TReport*>(survey.Reports().ObjectAt(i));
            if (found != nullptr && found->ID == report) {
                // An HTML report is published under its own address "BU".
                const auto* html = dynamic_cast<const THTMLReport*>(found);
                base = !account.Settings.CRU ? account.GetReportURL() : html != nullptr ? html->BU : found->U;
                break;
            }
        }
    }
    url = TSOAPSecureManager::GetHTMLDynReportURL(account.Settings.I, survey.ID, report, secure, ssoName, base);
}

void TComManager::GetDashBoardURL(const TUserAccount& account, const TSurvey& survey, std::string& url,
                                  const std::string& baseURL, bool secure, const std::string& ssoName,
                                  int32_t dashboard) {
    std::string base = baseURL;
    // The search runs even when the caller gives a base address, because the first page comes from
    // the dashboard found. Without a match, page -1 is sent.
    int32_t page = -1;
    for (int i = 0; i < survey.Dashboards().Count(); ++i) {
        const auto* found = dynamic_cast<const TDashBoard*>(survey.Dashboards().ObjectAt(i));
        if (found != nullptr && found->DashBoardId == dashboard) {
            page = found->GetFirstPageId();
            if (base.empty())
                base = account.Settings.CRU ? found->U : account.GetReportURL();
            break;
        }
    }
    url = TSOAPSecureManager::GetDashBoardURL(account.Settings.I, survey.ID, dashboard, page, secure, ssoName, base);
}

// Sends the survey's missing images before the campaign, and the campaign only if its digest is
// not confirmed. The survey itself is not posted, though PostMissingImages may change it in
// memory.
void TComManager::PostCampaignWithImages(int32_t ua, TSurvey& survey, const std::string& cacheFolder,
                                         const TCampaign& campaign) {
    PostMissingImages(ua, survey);
    const std::string text = EncodedObjectToText(campaign, FormBuffer);
    if (!VerifyCampaignHash(ua, survey.ID, campaign.Settings.ID, MD5HexOfText(text))) {
        TSOAPSecureManager::PostCampaign(ua, survey.ID, text);
        BackUpCampaign(cacheFolder, text, ua, campaign.Settings.ID, survey.ID);
    }
    StepProgress(1);
}

// Posts without asking for the digest first, so the campaign is sent even if the server already
// holds the same text. The cache is refreshed after the post, so a post that throws leaves the old
// file in place.
void TComManager::PostCampaign(int32_t ua, int32_t survey, const std::string& cacheFolder,
                               const TCampaign& campaign) {
    const std::string text = EncodedObjectToText(campaign, FormBuffer);
    TSOAPSecureManager::PostCampaign(ua, survey, text);
    BackUpCampaign(cacheFolder, text, ua, campaign.Settings.ID, survey);
    StepProgress(1);
}

} // namespace oxbrow
