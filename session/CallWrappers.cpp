// The call wrappers of the session: one method per service operation, each supplying the header,
// computing the call hash, running the retry frame and converting between the model's objects and
// the payload forms of the wire.
#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <typeinfo>

#include "Commun/CodePage.h"
#include "Commun/Documents.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringCoding.h"
#include "Commun/StringList.h"
#include "reporting/ReportVisitors.h"
#include "respondents/AddressBook.h"
#include "respondents/BouncedEmails.h"
#include "respondents/Campaign.h"
#include "respondents/InvitationJobResults.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SharingRecords.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/SurveyMapping.h"
#include "respondents/UserAccount.h"
#include "session/SecureManager.h"
#include "session/SessionExceptions.h"
#include "session/SingleSignOn.h"
#include "session/ZorvSynaUtil.h"
#include "styling/ImageAttributes.h"
#include "survey/PagesToPublish.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

constexpr int FormBuffer = 1024;

// The compressed binary form, used here for the respondent and respondent status logs. What is
// sent this way must be read with FromCompressedBinary, not with the tag reader below, since the
// two forms are different encodings of an object.
TBytes CompressedBinary(const IBinarySerializable& object) {
    return BinaryObjectToCompressedBytes(object, FormBuffer);
}
// The compressed tag form, used for pages to publish, whole surveys, job results and report
// visitor logs. Its counterpart for replies is FromCompressedTags.
TBytes CompressedTags(const IEncodedSerializable& object) {
    return EncodedObjectToCompressedBytes(object, FormBuffer);
}
// The tag form as uncompressed text, for operations that take a text value, such as those for
// accounts, address books and survey mappings. FromText reads it back.
std::string TextForm(const IEncodedSerializable& object) { return EncodedObjectToText(object, FormBuffer); }

// Needs a T that can be made without arguments. The object is filled only after it is owned, so
// when the conversion throws, the partly read object is freed and the caller receives nothing.
template <class T> std::unique_ptr<T> FromCompressedBinary(const TBytes& bytes) {
    auto object = std::make_unique<T>();
    BinaryObjectFromCompressedBytes(bytes, *object, FormBuffer);
    return object;
}
template <class T> std::unique_ptr<T> FromCompressedTags(const TBytes& bytes) {
    auto object = std::make_unique<T>();
    EncodedObjectFromCompressedBytes(bytes, *object, FormBuffer);
    return object;
}
// Serves the types with a default constructor. TSharedUserAccountList is given an argument when it
// is made, so the methods returning one build the list themselves and call EncodedObjectFromText
// directly.
template <class T> std::unique_ptr<T> FromText(const std::string& text) {
    auto object = std::make_unique<T>();
    EncodedObjectFromText(text, *object, FormBuffer);
    return object;
}

// "1,2,3": the ids as comma-delimited text.
std::string CommaDelimited(const TStringList& ids) {
    // No entry is quoted or escaped, which suits numeric ids but not texts that contain a comma.
    // An empty list gives an empty text, and there is no comma after the last id.
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i == 0 ? "" : ",") + ids[i];
    return text;
}

// Entries that are nil or of another class are passed over without an error, so the result can be
// shorter than the collection. The order of the statuses is kept, and so are duplicates.
std::vector<int32_t> StatusIDs(const TObjectCollection& statuses) {
    std::vector<int32_t> ids;
    for (int i = 0; i < statuses.Count(); ++i)
        if (const auto* status = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(i)))
            ids.push_back(status->GetID());
    return ids;
}

// The class name an error is known by in messages: a session error's own, else the C++ name
// without its namespace.
std::string ErrorClassName(const std::exception& e) {
    if (const auto* session = dynamic_cast<const TCMException*>(&e))
        return session->ClassName();
    // The demangled name is a buffer from malloc that belongs to the caller, so it is copied into
    // a string and released with free, which accepts a null pointer. If demangling fails, the raw
    // type name is used instead.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(e).name();
    std::free(demangled);
    // Everything up to the last "::" is dropped. For "std::runtime_error" the separator is found
    // at 3 and the name starts at 5, giving "runtime_error"; a name without "::" is returned
    // whole.
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace

// ---- the frame around one operation

namespace {

// How one call runs in the retry frame. Callers fill it by position, as in {hmNone, true} or
// {hmOnce, false, false}, so the order of the fields matters: swapping the two flags would still
// compile and change the behaviour of those calls.
struct TWrapped {
    THashMode Hash = hmOnce;
    bool EndsQuietly = false;
    bool Resend = true;
};

} // namespace

// One call of an operation through the retry frame. params holds the values after the header;
// each try sends them as given, and on success the returned out and in-out values replace
// theirs. readInFrame, when given, converts the result inside the try.
static TSoapValue CallOperation(TSOAPSecureManager& m, std::string_view operation, TSoapValues& params,
                                TWrapped options = {},
                                const std::function<void(const TSoapValue&, const TSoapValues&)>& readInFrame = nullptr) {
    // The operation's entry decides whether a header goes with the call and gives the direction
    // and type of each parameter. A name that is not found is refused here, before the frame is
    // entered.
    const TServiceOperation* op = FindServiceOperation(operation);
    if (op == nullptr)
        throw Exception("Unknown service operation " + std::string(operation));
    // A call overwrites the list it is given with returned values. Keeping the original lets each
    // try start from the caller's values instead of from what a failed try left behind.
    const TSoapValues sent = params;
    TSoapValue result;
    TSoapValues returned;
    // The call and the optional conversion are handed over separately, and the conversion sees the
    // result and the returned values of that same try. An operation without a header gets hmNone
    // whatever hash mode the caller asked for, since there is no header to carry a hash.
    const bool done = m.RunCall(
        [&] {
            returned = sent;
            result = op->HasHeader ? m.Service->Call(operation, *m.Secure, returned)
                                   : m.Service->Call(operation, returned);
        },
        op->HasHeader ? options.Hash : hmNone, options.EndsQuietly,
        readInFrame ? std::function<void()>([&] { readInFrame(result, returned); }) : std::function<void()>(),
        op->HasHeader, options.Resend);
    // The frame ended without a result and without throwing. Values that would have come back are
    // set to the empty value of their declared type, so wrappers can go on reading them by
    // position; pure input values keep what they had.
    if (!done) {
        for (size_t i = 0; i < op->Parameters.size() && i < params.size(); ++i)
            if (op->Parameters[i].Direction != pdIn)
                params[i] = TSoapValue::EmptyOf(op->Parameters[i].Type);
        return TSoapValue::EmptyOf(op->Result);
    }
    // Reached only after a finished call, so the caller's list is not touched when the frame
    // throws.
    params = std::move(returned);
    return result;
}

// Lets callers write the values as a list in the call itself. Whatever the service returns in the
// parameters is lost with that temporary list, so a wrapper that needs out values must pass a
// named TSoapValues. Inside, params is a named variable, so the call goes to the overload above
// and not back to this one.
static TSoapValue CallOperation(
    TSOAPSecureManager& m, std::string_view operation, TSoapValues&& params, TWrapped options = {},
    const std::function<void(const TSoapValue&, const TSoapValues&)>& readInFrame = nullptr) {
    return CallOperation(m, operation, params, options, readInFrame);
}

// ---- live update

bool TSOAPSecureManager::SafeLiveUpdate(int32_t appType, const std::string& language, const std::string& version,
                                        const std::string& hash, int32_t bitIndex, int32_t size, TBytes& bitArray,
                                        int32_t& nbBit) {
    // The two empty values at the end hold the places of the out parameters, read back below at
    // positions 6 and 7. Any change to this list must move those indexes with it.
    TSoapValues params{appType, language, version, hash, bitIndex, size, TSoapValue(), TSoapValue()};
    bitArray.clear();
    // The array was emptied before this call, so a call that throws leaves the caller with no
    // bytes from an earlier update. nbBit is set only after the call returns.
    const TSoapValue result = CallOperation(*this, "SafeLiveUpdate", params, {hmEveryTry, false});
    bitArray = params[6].Bytes();
    nbBit = params[7].Integer();
    return result.Boolean();
}

// ---- surveys, pages, documents, pictures

TBytes TSOAPSecureManager::GetSurvey(int32_t ua, int32_t survey) {
    // The bytes are handed on as received, without unpacking or conversion to a TSurvey.
    // PostSurvey likewise takes bytes the caller has prepared.
    return CallOperation(*this, "GetSurvey", {ua, survey}).Bytes();
}

void TSOAPSecureManager::PostSurvey(int32_t ua, const TBytes& survey, bool publish) {
    CallOperation(*this, "PostSurvey", {ua, survey, publish});
}

void TSOAPSecureManager::PublishPages(int32_t ua, int32_t survey, const TPagesToPublish& pages) {
    CallOperation(*this, "PublishPages", {ua, survey, CompressedTags(pages)});
}

void TSOAPSecureManager::UnPublishSurvey(int32_t ua, int32_t survey, const std::string& shSerialized) {
    CallOperation(*this, "UnPublishSurvey", {ua, survey, shSerialized});
}

void TSOAPSecureManager::DeletePublishedPages(int32_t ua, int32_t survey, const std::string& pageToDelete) {
    CallOperation(*this, "DeletePublishedPages", {ua, survey, pageToDelete});
}

std::string TSOAPSecureManager::GetPublishedPagesHash(int32_t ua, int32_t survey) {
    return CallOperation(*this, "GetPublishedPagesHash", {ua, survey}).Text();
}

void TSOAPSecureManager::PostDocument(int32_t ua, int32_t survey, const TDocumentContainer& document) {
    // A document without bytes is left out without an error, so a normal return does not prove
    // that anything was sent. PostImage has the same rule.
    if (document.Bytes().empty())
        return;
    CallOperation(*this, "PostDocument",
                  {ua, survey, document.Id(), document.MimeType(), document.Bytes(), document.Size(), document.Name()});
}

// The ids come before the account here, unlike in the neighbouring calls. Values are matched to
// parameters by position, so the order must stay as the operation expects it.
void TSOAPSecureManager::DeleteDocuments(const std::vector<int32_t>& ids, int32_t ua, int32_t survey) {
    CallOperation(*this, "DeleteDocuments", {ids, ua, survey});
}

TBytes TSOAPSecureManager::GetDocument(int32_t ua, int32_t survey, int32_t document, std::string& mimeType,
                                       int32_t& fileSize, std::string& fileName) {
    // Positions 3 to 5 are reserved for the type, the size and the name that come back beside the
    // bytes. The caller's three variables are assigned after the call, so they keep their old
    // contents if it throws.
    TSoapValues params{ua, survey, document, TSoapValue(), TSoapValue(), TSoapValue()};
    TBytes bytes = CallOperation(*this, "GetDocument", params).Bytes();
    mimeType = params[3].Text();
    fileSize = params[4].Integer();
    fileName = params[5].Text();
    return bytes;
}

std::vector<int32_t> TSOAPSecureManager::GetDocumentsCollecIDs(int32_t ua, int32_t survey) {
    return CallOperation(*this, "GetDocumentsCollecIDs", {ua, survey}).IntegerArray();
}

void TSOAPSecureManager::InitializeDocumentSeqID(int32_t ua, int32_t survey, int32_t seqID) {
    CallOperation(*this, "InitializeDocumentSeqID", {ua, survey, seqID});
}

void TSOAPSecureManager::PostImage(int32_t ua, int32_t survey, const TImageContainer& image) {
    // Only the bytes are checked; an image with an id and a type but no bytes is not sent.
    if (image.Bytes.empty())
        return;
    CallOperation(*this, "PostImage", {ua, survey, image.ImageId, image.MimeType, image.Bytes});
}

TBytes TSOAPSecureManager::GetImage(int32_t ua, int32_t survey, int32_t image, std::string& mimeType) {
    TSoapValues params{ua, survey, image, TSoapValue()};
    TBytes bytes = CallOperation(*this, "GetImage", params).Bytes();
    mimeType = params[3].Text();
    return bytes;
}

std::vector<int32_t> TSOAPSecureManager::GetImagesCollecIDs(int32_t ua, int32_t survey) {
    return CallOperation(*this, "GetImagesCollecIDs", {ua, survey}).IntegerArray();
}

void TSOAPSecureManager::InitializeImageSeqID(int32_t ua, int32_t survey, int32_t seqID) {
    CallOperation(*this, "InitializeImageSeqID", {ua, survey, seqID});
}

// ---- respondents and their change logs

int32_t TSOAPSecureManager::GetFirstIDLogRespondent(int32_t ua) {
    // The false only fills the second position. Whatever the service returns there is dropped with
    // the temporary list, unlike in the respondent status calls further down, which hand such a
    // flag back to the caller.
    return CallOperation(*this, "GetFirstIDLogRespondent", {ua, false}).Integer();
}

int32_t TSOAPSecureManager::GetLastIDLogRespondent(int32_t ua) {
    return CallOperation(*this, "GetLastIDLogRespondent", {ua, false}).Integer();
}

void TSOAPSecureManager::PostLogRespondent(int32_t ua, const TLogRespondentCollection& log) {
    CallOperation(*this, "PostLogRespondent", {ua, CompressedBinary(log)});
}

// The reply is converted after the frame has finished. Bytes that cannot be read therefore raise
// an error at once and do not lead to another try. The caller owns the collection.
std::unique_ptr<TLogRespondentCollection> TSOAPSecureManager::GetLogRespondent(int32_t ua, int32_t lastID) {
    return FromCompressedBinary<TLogRespondentCollection>(
        CallOperation(*this, "GetLogRespondent", {ua, lastID}).Bytes());
}

std::unique_ptr<TLogRespondentCollection> TSOAPSecureManager::GetRespondent(int32_t ua, int32_t lastID) {
    return FromCompressedBinary<TLogRespondentCollection>(CallOperation(*this, "GetRespondent", {ua, lastID}).Bytes());
}

int32_t TSOAPSecureManager::GetCountRespondent(int32_t ua) {
    return CallOperation(*this, "GetCountRespondent", {ua}).Integer();
}

void TSOAPSecureManager::ResetToTagStatus(int32_t ua, int32_t survey) {
    CallOperation(*this, "ResetToTagStatus", {ua, survey});
}

int32_t TSOAPSecureManager::GetFirstIDLogRespondentStatus(int32_t ua, int32_t survey, bool& hasResult) {
    // The caller's flag is sent as it stands and then overwritten with the returned one, so its
    // value before the call does not survive a successful call.
    TSoapValues params{ua, survey, hasResult};
    const int32_t id = CallOperation(*this, "GetFirstIDLogRespondentStatus", params).Integer();
    hasResult = params[2].Boolean();
    return id;
}

int32_t TSOAPSecureManager::GetLastIDLogRespondentStatus(int32_t ua, int32_t survey, bool& hasResult) {
    TSoapValues params{ua, survey, hasResult};
    const int32_t id = CallOperation(*this, "GetLastIDLogRespondentStatus", params).Integer();
    hasResult = params[2].Boolean();
    return id;
}

void TSOAPSecureManager::PostLogRespondentStatus(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log,
                                                 int32_t key, bool returnIDs, std::vector<int32_t>& campaignIDs,
                                                 std::vector<int32_t>& statusIDs, bool forImport) {
    // The log is converted once, before the frame, so every try sends the same bytes. The two id
    // lists go out as given and are replaced by the returned lists at positions 5 and 6; a caller
    // that needs its original ids must copy them first.
    TSoapValues params{ua, survey, CompressedBinary(log), key, returnIDs, campaignIDs, statusIDs, forImport};
    CallOperation(*this, "PostLogRespondentStatus", params);
    campaignIDs = params[5].IntegerArray();
    statusIDs = params[6].IntegerArray();
}

std::unique_ptr<TLogRespondentStatusCollection>
TSOAPSecureManager::GetLogRespondentStatus(int32_t ua, int32_t survey, int32_t lastID, const std::string& allowedCampIds) {
    return FromCompressedBinary<TLogRespondentStatusCollection>(
        CallOperation(*this, "GetLogRespondentStatus", {ua, survey, lastID, allowedCampIds}).Bytes());
}

std::unique_ptr<TLogRespondentStatusCollection>
TSOAPSecureManager::GetRespondentStatus(int32_t ua, int32_t survey, int32_t lastCampaignID, int32_t lastStatusID,
                                        const std::string& allowedCampIds) {
    return FromCompressedBinary<TLogRespondentStatusCollection>(
        CallOperation(*this, "GetRespondentStatus", {ua, survey, lastCampaignID, lastStatusID, allowedCampIds})
            .Bytes());
}

std::unique_ptr<TLogRespondentStatusCollection>
TSOAPSecureManager::GetThoseRespondentStatus(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log) {
    // A collection goes both ways: the log names the statuses wanted, and the reply is a new
    // collection owned by the caller. The one passed in is not changed.
    return FromCompressedBinary<TLogRespondentStatusCollection>(
        CallOperation(*this, "GetThoseRespondentStatus", {ua, survey, CompressedBinary(log)}).Bytes());
}

void TSOAPSecureManager::SetCanView(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log,
                                    bool decrementCredit) {
    CallOperation(*this, "SetCanView", {ua, survey, CompressedBinary(log), decrementCredit});
}

void TSOAPSecureManager::SetCanUse(int32_t ua, int32_t survey, const TLogRespondentStatusCollection& log) {
    CallOperation(*this, "SetCanUse", {ua, survey, CompressedBinary(log)});
}

int32_t TSOAPSecureManager::GetCountRespondentStatus(int32_t ua, int32_t survey, const std::string& allowedCampIds) {
    return CallOperation(*this, "GetCountRespondentStatus", {ua, survey, allowedCampIds}).Integer();
}

// ---- campaigns, invitations and scheduling

std::string TSOAPSecureManager::GetCampaign(int32_t ua, int32_t campaign, int32_t survey) {
    return CallOperation(*this, "GetCampaign", {ua, campaign, survey}).Text();
}

void TSOAPSecureManager::PostCampaign(int32_t ua, int32_t survey, const std::string& campaign) {
    CallOperation(*this, "PostCampaign", {ua, survey, campaign});
}

int32_t TSOAPSecureManager::InviteFollowUp(int32_t ua, int32_t survey, int32_t campaign, const std::string& fromEmail,
                                           const std::string& fromEmailName, const TObjectCollection& statuses,
                                           bool invite, std::unique_ptr<TInvitationJobProcessingResult>& result) {
    // Of the statuses only the ids are sent, as collected by StatusIDs, so entries that are not
    // respondent statuses do not take part.
    TSoapValues params{ua, survey, campaign, fromEmail, fromEmailName, StatusIDs(statuses), invite};
    std::unique_ptr<TInvitationJobProcessingResult> read;
    // The job result is read inside the try, so a reply that cannot be converted is treated as a
    // failure of that try and not as a finished call.
    CallOperation(*this, "InviteFollowUp", params, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      read = FromCompressedTags<TInvitationJobProcessingResult>(reply.Bytes());
                  });
    // The caller's result is replaced only here, once the frame has returned. It becomes null if
    // the frame ended without a reply, and it keeps its old object if the frame throws.
    result = std::move(read);
    // The number is taken from the header after the call, so it belongs to this call only as long
    // as no other call on this manager comes between.
    return Secure->ErrorNo;
}

int32_t TSOAPSecureManager::ScheduleInviteFollowUp(
    int32_t ua, int32_t survey, const std::string& fromEmail, const std::string& fromEmailName,
    const std::vector<int32_t>& statusIDs, const std::vector<int32_t>& campaignIDs, bool invite, bool followUp,
    int32_t batchNumber, int32_t nbBatch, int32_t& idJobDate, int32_t& idJobTime, int32_t& idInvitationToSend,
    std::string& scheduledTimeTable, const std::string& planningDate, int32_t followUpInterval,
    std::string& minLaunchDate, bool forceSend, int32_t nbEmailPerHour) {
    // The values are listed in the order of the operation's parameters, 19 in all. The five read
    // back below sit at 10 to 13 and at 16, between pure input values, so inserting a value shifts
    // those indexes.
    TSoapValues params{ua,          survey,          fromEmail,          fromEmailName,      statusIDs,
                       campaignIDs, invite,          followUp,           batchNumber,        nbBatch,
                       idJobDate,   idJobTime,       idInvitationToSend, scheduledTimeTable, planningDate,
                       followUpInterval, minLaunchDate, forceSend,      nbEmailPerHour};
    CallOperation(*this, "ScheduleInviteFollowUp", params);
    idJobDate = params[10].Integer();
    idJobTime = params[11].Integer();
    idInvitationToSend = params[12].Integer();
    scheduledTimeTable = params[13].Text();
    minLaunchDate = params[16].Text();
    return Secure->ErrorNo;
}

int32_t TSOAPSecureManager::FinalizeScheduling(int32_t ua, int32_t survey, TFinalizeSchedulingArgs& a,
                                               const TInvitationJobProcessingResult& instantSentResult) {
    const TServiceOperation* op = FindServiceOperation("FinalizeScheduling");
    TSoapValues params;
    TSoapValue result;
    // This call goes to the frame directly because the conversion of the job result has to happen
    // in each try; CallOperation converts nothing before sending. Building params anew each time
    // also removes values that an earlier try had received.
    RunCall([&] {
        // The job result is converted at the start of each try.
        params = {ua,
                  survey,
                  a.FromEmail,
                  a.FromEmailName,
                  a.SurveyName,
                  a.Invite,
                  a.FollowUp,
                  a.ReportLanguage,
                  a.IDJobDate,
                  a.IDJobTime,
                  a.NbEmailsToSend,
                  a.Futype,
                  a.IncludeInvalid,
                  a.IncludeOptOut,
                  a.PlanningDate,
                  a.MinLaunchDate,
                  a.NBDoublons,
                  a.NbReSollicited,
                  a.NBNoEmailRecipients,
                  a.NBInvalids,
                  a.NbOptedOuts,
                  a.NBContactsInDataSource,
                  a.NBNotAffectedRecipients,
                  a.IDUAAutoEmailing,
                  a.RecipientList,
                  a.ErrorMessages,
                  a.WarningMessages,
                  a.CampSummary,
                  CompressedTags(instantSentResult)};
        result = Service->Call(op->Name, *Secure, params);
    });
    // Counting from ua as 0, the job date is at 8, the job time at 9 and the launch date at 15.
    // The other fields of the argument record are only sent and stay as the caller set them.
    a.IDJobDate = params[8].Integer();
    a.IDJobTime = params[9].Integer();
    a.MinLaunchDate = params[15].Text();
    return Secure->ErrorNo;
}

namespace {

// "date=time" of a scheduled follow-up, -1 where missing.
void FollowUpJob(const TRespondentStatus& status, size_t n, int32_t& date, int32_t& time, int32_t& invitation) {
    // All three start at -1, so a position beyond the end of either list needs no special
    // handling. The job "12=40" gives date 12 and time 40; a job without "=" leaves both at -1.
    date = time = invitation = -1;
    if (n < status.FollowUpJobs.size()) {
        const std::string& job = status.FollowUpJobs[n];
        const size_t equal = job.find('=');
        if (equal != std::string::npos) {
            TryStrToInt(job.substr(0, equal), date);
            TryStrToInt(job.substr(equal + 1), time);
        }
    }
    // The invitation ids are a separate list with its own length. A job can therefore have a date
    // and a time and still get -1 as its invitation.
    if (n < status.FollowUpInvitationIDs.size())
        TryStrToInt(status.FollowUpInvitationIDs[n], invitation);
}

} // namespace

// Builds one flat array in which every three numbers are a job date, a job time and an invitation
// id. A status with a scheduled invitation 10, 20, 30 and the follow-up jobs "12=40" and "13=41",
// with the single follow-up invitation id "5", gives 10, 20, 30, 12, 40, 5, 13, 41, -1.
void TSOAPSecureManager::StopScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses) {
    std::vector<int32_t> triples;
    for (int i = 0; i < statuses.Count(); ++i) {
        const auto* status = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(i));
        if (status == nullptr)
            continue;
        // Adds the ids held by the status itself. It serves the invitation and also the follow-up
        // that has no job list of its own.
        const auto own = [&] {
            triples.insert(triples.end(), {status->JobDateID, status->JobTimeID, status->InvitationToSendID});
        };
        if (status->InvitationScheduled)
            own();
        // The job list takes precedence: the status's own ids stand for the follow-up only when
        // that list is empty. If the invitation is scheduled as well, the same three numbers are
        // then sent twice.
        if (status->FollowUpScheduled) {
            if (status->FollowUpJobs.empty())
                own();
            for (size_t n = 0; n < status->FollowUpJobs.size(); ++n) {
                int32_t date, time, invitation;
                FollowUpJob(*status, n, date, time, invitation);
                triples.insert(triples.end(), {date, time, invitation});
            }
        }
    }
    // Sent even when nothing was collected; the array is then empty.
    CallOperation(*this, "StopScheduledMessages", {ua, survey, triples});
}

void TSOAPSecureManager::CancelScheduledMessages(int32_t ua, int32_t survey, int32_t campaign,
                                                 const TObjectCollection& statuses) {
    CallOperation(*this, "CancelScheduledMessages", {ua, survey, campaign, StatusIDs(statuses)});
}

std::string TSOAPSecureManager::GetDateTime() { return CallOperation(*this, "GetDateTime", {}).Text(); }

int32_t TSOAPSecureManager::IconvExist() { return CallOperation(*this, "IconvExist", {}).Integer(); }

// ---- accounts

void TSOAPSecureManager::PostUserAccount(TUserAccount& account) {
    // The password is made known to the log before the account is turned into text, so it is
    // already registered as a secret when the call carrying it runs.
    AddLogSecret(account.Settings.P);
    CallOperation(*this, "PostUserAccount", {TextForm(account)});
    // The caller's copy of the password is emptied once the call has returned, which is why the
    // account is not const here. If the call throws, the text is still in the object and the call
    // can be repeated.
    account.Settings.P.clear();
}

void TSOAPSecureManager::ReleaseUserAccount() {
    // The session is released first. If this throws, the logout page below is not requested.
    CallOperation(*this, "ReleaseUserAccount", {});
    if (SSOWebService && !SSOWebService->OUTPG.empty()) {
        try {
            // The address is a stored text: it is called as its UTF-8 form.
            HTTPGetWithCookie(MarkedToUTF8(SSOWebService->OUTPG), SSOCookieName, SSOCookieValue, -1);
        } catch (const std::exception&) {
            // The logout page is a courtesy to the identity provider; the session has ended.
        }
    }
}

std::unique_ptr<TUserAccountCollection> TSOAPSecureManager::GetLinkedUserAccounts(int32_t ua, const TStringList& ids) {
    std::unique_ptr<TUserAccountCollection> accounts;
    // The ids travel as a single comma-separated text. The reply is read inside the try, and each
    // try replaces the collection made by an earlier one.
    CallOperation(*this, "GetLinkedUserAccounts", TSoapValues{ua, CommaDelimited(ids)}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      accounts = FromText<TUserAccountCollection>(reply.Text());
                  });
    // The pointer is tested because the frame can end without a reply, which leaves it null and
    // makes the method return null. Otherwise every password received is registered with the log
    // before the accounts reach the caller.
    for (int i = 0; accounts && i < accounts->Count(); ++i)
        AddLogSecret(accounts->AccountAt(i).Settings.P);
    return accounts;
}

void TSOAPSecureManager::NewRespondentIDs(int32_t ua, int32_t nbIDs, int32_t& firstID, int32_t& lastID) {
    // The service chooses both ends of the id range. They come back at positions 2 and 3, and the
    // caller's variables are set only after the call.
    TSoapValues params{ua, nbIDs, TSoapValue(), TSoapValue()};
    CallOperation(*this, "NewRespondentIDs", params);
    firstID = params[2].Integer();
    lastID = params[3].Integer();
}

std::unique_ptr<TSurvey> TSOAPSecureManager::NewSurvey(int32_t ua) {
    return FromText<TSurvey>(CallOperation(*this, "NewSurvey", {ua}).Text());
}

void TSOAPSecureManager::DeleteSurvey(int32_t ua, int32_t survey) { CallOperation(*this, "DeleteSurvey", {ua, survey}); }

void TSOAPSecureManager::DeleteReportVisitorsLogical(int32_t ua, int32_t survey) {
    CallOperation(*this, "DeleteReportVisitorsLogical", {ua, survey});
}

int32_t TSOAPSecureManager::NewImageID(int32_t ua, int32_t survey, int32_t count) {
    return CallOperation(*this, "NewImageID", {ua, survey, count}).Integer();
}

int32_t TSOAPSecureManager::NewDocumentID(int32_t ua, int32_t survey) {
    return CallOperation(*this, "NewDocumentID", {ua, survey}).Integer();
}

std::unique_ptr<TCampaign> TSOAPSecureManager::NewCampaign(int32_t ua, int32_t survey,
                                                           const std::string& useThisURLAsBaseURL) {
    return FromText<TCampaign>(CallOperation(*this, "NewCampaign", {ua, survey, useThisURLAsBaseURL}).Text());
}

void TSOAPSecureManager::GetAllSurveysCampaignNames(int32_t ua, TAllowedCampaigns& campaigns) {
    // Reads into the collection the caller already holds instead of creating one, so pointers to
    // that object stay valid.
    EncodedObjectFromText(CallOperation(*this, "GetAllSurveysCampaignNames", {ua}).Text(), campaigns, FormBuffer);
}

void TSOAPSecureManager::CreateCampaigns(int32_t ua, int32_t survey, const TObjectCollection& campaigns) {
    // The ids come from the keys, which must be decimal numbers. The objects are not looked at, so
    // a collection that holds only keys will do.
    std::vector<int32_t> ids;
    for (int i = 0; i < campaigns.Count(); ++i)
        ids.push_back(StrToInt(campaigns.KeyAt(i)));
    CallOperation(*this, "CreateCampaigns", {ua, survey, ids});
}

std::string TSOAPSecureManager::GetWebFormCampaignURL(int32_t ua, int32_t survey, int32_t campaign, bool secureURL,
                                                      const std::string& ssoName,
                                                      const std::string& useThisURLAsBaseURL) {
    return CallOperation(*this, "GetWebFormCampaignURL", {ua, survey, campaign, secureURL, ssoName, useThisURLAsBaseURL})
        .Text();
}

std::string TSOAPSecureManager::GetHTMLDynReportURL(int32_t ua, int32_t survey, int32_t report, bool secureReport,
                                                    const std::string& ssoName,
                                                    const std::string& useThisURLAsBaseURL) {
    return CallOperation(*this, "GetHTMLDynReportURL", {ua, survey, report, secureReport, ssoName, useThisURLAsBaseURL})
        .Text();
}

void TSOAPSecureManager::PublishHTMLDynReport(int32_t ua, int32_t surveyID, int32_t pictureID, int32_t report,
                                              const TSurvey& survey, bool sendSurvey) {
    // The ids already on the server are fetched first so that the picture is uploaded only when it
    // is missing there. This costs one extra call for each publication.
    const std::vector<int32_t> onServer = GetImagesCollecIDs(ua, surveyID);
    const int position = survey.Images().IndexOf(IntToStr(pictureID));
    // The picture is posted when the survey has it and the server does not. A picture id unknown
    // to the survey is passed over, and the report is published all the same.
    if (position >= 0 && std::find(onServer.begin(), onServer.end(), pictureID) == onServer.end()) {
        if (const auto* image = dynamic_cast<const TImageContainer*>(survey.Images().ObjectAt(position)))
            PostImage(ua, surveyID, *image);
    }
    // Comes last so that the picture is on the server before the report that uses it is published.
    // When sendSurvey is false an empty byte array takes the survey's place, and the survey is not
    // converted at all.
    CallOperation(*this, "PublishHTMLDynReport", {ua, surveyID, sendSurvey ? CompressedTags(survey) : TBytes(), report});
}

void TSOAPSecureManager::UnPublishHTMLDynReport(int32_t ua, const TSurvey& survey, int32_t report) {
    // The whole survey is sent here each time; there is no flag to leave it out as there is when
    // publishing.
    CallOperation(*this, "UnPublishHTMLDynReport", {ua, CompressedTags(survey), report});
}

bool TSOAPSecureManager::LoginExist(const std::string& login, int32_t& accountID) {
    // The login is sent in the form EncodeTextSafe gives it, as in NewUserAccount, so both
    // operations receive the same text for the same login. The account id comes back at position
    // 1.
    TSoapValues params{EncodeTextSafe(login), TSoapValue()};
    const bool exists = CallOperation(*this, "LoginExist", params).Boolean();
    accountID = params[1].Integer();
    return exists;
}

std::unique_ptr<TUserAccount> TSOAPSecureManager::NewUserAccount(const std::string& login, int32_t rootAccount,
                                                                 int32_t accountType) {
    auto account = FromText<TUserAccount>(
        CallOperation(*this, "NewUserAccount", {EncodeTextSafe(login), rootAccount, accountType}).Text());
    // The password of the new account is first seen in this reply, so it is registered with the
    // log as soon as the account has been read.
    AddLogSecret(account->Settings.P);
    return account;
}

void TSOAPSecureManager::UpdateUserAccount(const TUserAccount& account) {
    // Unlike PostUserAccount, this leaves the password in the account, which the caller goes on
    // using.
    AddLogSecret(account.Settings.P);
    CallOperation(*this, "UpdateUserAccount", {TextForm(account)});
}

void TSOAPSecureManager::DeleteUserAccount(int32_t ua) { CallOperation(*this, "DeleteUserAccount", {ua}); }

void TSOAPSecureManager::SetLockAccount(int32_t ua, bool lock) { CallOperation(*this, "SetLockAccount", {ua, lock}); }

std::unique_ptr<TUserAccount> TSOAPSecureManager::GetUserInformation(int32_t ua) {
    // No retry frame: one call, and after a failure one more with the same header 500 ms later.
    ComputeCallHash();
    // The call is given the live header and may change it. The copy keeps the header with the hash
    // just computed, so that the second call can start from exactly the same one.
    const TSecure header = *Secure;
    std::string firstFailure;
    TSoapValue result;
    // The check for a server error is part of the attempt, so an error reported in an otherwise
    // normal reply leads to the second call just as a thrown one does.
    const auto callOnce = [&] {
        TSoapValues params{ua};
        result = Service->Call("GetUserInformation", *Secure, params);
        CheckServerError();
    };
    try {
        callOnce();
    } catch (const std::exception& e) {
        // Kept as text such as "runtime_error : connection reset", since the exception object
        // itself is gone when the second call fails.
        firstFailure = ErrorClassName(e) + " : " + e.what();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        *Secure = header;
        try {
            callOnce();
        } catch (const std::exception&) {
            // When both calls fail, the caller is told of the first failure and the second is
            // dropped. It arrives as a plain Exception whatever class was thrown at first, so the
            // original class can be seen only in the message.
            throw Exception(firstFailure);
        }
    }
    // Read after both attempts, so a reply that cannot be converted raises its own error without
    // another call.
    auto account = FromText<TUserAccount>(result.Text());
    AddLogSecret(account->Settings.P);
    return account;
}

std::unique_ptr<TSSOWebServiceCollec> TSOAPSecureManager::GetSSOWebServices() {
    TSoapValues params{std::string()};
    // Made directly on the service, without the session header and outside the retry frame, so an
    // error reaches the caller after a single attempt.
    const TSoapValue result = Service->Call("GetSSOWebServices", params);
    auto services = std::make_unique<TSSOWebServiceCollec>();
    // An empty reply is not parsed; the caller then gets an empty collection, not null.
    if (!result.Text().empty())
        EncodedObjectFromText(result.Text(), *services, FormBuffer);
    return services;
}

// ---- bounces

std::unique_ptr<TEmailBounceCollection> TSOAPSecureManager::GetBounceEmails(int32_t ua, int32_t survey,
                                                                            int32_t senderAddressBook, int32_t lastID,
                                                                            int32_t maxID) {
    std::unique_ptr<TEmailBounceCollection> bounces;
    // The bounces are read inside the try. The caller gets null when the frame ended without a
    // reply, which is different from a collection with no entries.
    CallOperation(*this, "GetBounceEmails", TSoapValues{ua, survey, senderAddressBook, lastID, maxID}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      bounces = FromCompressedTags<TEmailBounceCollection>(reply.Bytes());
                  });
    return bounces;
}

void TSOAPSecureManager::DeleteBounceEmails(int32_t ua, int32_t survey, const std::vector<int32_t>& ids) {
    CallOperation(*this, "DeleteBounceEmails", {ua, survey, ids});
}

void TSOAPSecureManager::GetBounceEmailNBAndIDs(int32_t ua, int32_t survey, int32_t senderAddressBook, int32_t& count,
                                                int32_t& minID, int32_t& maxID) {
    // The count and the lowest and highest id come back at positions 3 to 5, after the three
    // values that are sent.
    TSoapValues params{ua, survey, senderAddressBook, TSoapValue(), TSoapValue(), TSoapValue()};
    CallOperation(*this, "GetBounceEmailNBAndIDs", params);
    count = params[3].Integer();
    minID = params[4].Integer();
    maxID = params[5].Integer();
}

void TSOAPSecureManager::SetHardBounceEmail(int32_t ua, int32_t survey, const std::vector<int32_t>& campaignIDs,
                                            const std::vector<int32_t>& statusIDs, const std::string& emails) {
    CallOperation(*this, "SetHardBounceEmail", {ua, survey, campaignIDs, statusIDs, emails});
}

void TSOAPSecureManager::SetSoftBounceEmail(int32_t ua, int32_t survey, const std::vector<int32_t>& campaignIDs,
                                            const std::vector<int32_t>& statusIDs, const std::string& emails) {
    CallOperation(*this, "SetSoftBounceEmail", {ua, survey, campaignIDs, statusIDs, emails});
}

std::string TSOAPSecureManager::GetBounceCountAndCampaigns(int32_t ua, int32_t survey, int32_t senderAddressBook) {
    return CallOperation(*this, "GetBounceCountAndCampaigns", {ua, survey, senderAddressBook}).Text();
}

// ---- report visitors

int32_t TSOAPSecureManager::GetFirstIDLogReportVisitor(int32_t ua, int32_t survey) {
    return CallOperation(*this, "GetFirstIDLogReportVisitor", {ua, survey, false}).Integer();
}

int32_t TSOAPSecureManager::GetLastIDLogReportVisitor(int32_t ua, int32_t survey) {
    return CallOperation(*this, "GetLastIDLogReportVisitor", {ua, survey, false}).Integer();
}

int32_t TSOAPSecureManager::GetCountReportVisitor(int32_t ua, int32_t survey) {
    return CallOperation(*this, "GetCountReportVisitor", {ua, survey}).Integer();
}

void TSOAPSecureManager::PostLogReportVisitor(int32_t ua, int32_t survey, const TLogReportVisitorCollection& log) {
    // Report visitor logs use the compressed tag form, while respondent logs use the binary one.
    // The two readers below expect tags as well, so the three have to change together.
    CallOperation(*this, "PostLogReportVisitor", {ua, survey, CompressedTags(log)});
}

std::unique_ptr<TLogReportVisitorCollection> TSOAPSecureManager::GetLogReportVisitor(int32_t ua, int32_t survey,
                                                                                     int32_t lastID) {
    return FromCompressedTags<TLogReportVisitorCollection>(
        CallOperation(*this, "GetLogReportVisitor", {ua, survey, lastID}).Bytes());
}

std::unique_ptr<TLogReportVisitorCollection> TSOAPSecureManager::GetReportVisitor(int32_t ua, int32_t survey,
                                                                                  int32_t lastID) {
    return FromCompressedTags<TLogReportVisitorCollection>(
        CallOperation(*this, "GetReportVisitor", {ua, survey, lastID}).Bytes());
}

// ---- rights, checks and server information

void TSOAPSecureManager::CheckGroupRights(TGroupRights& rights) {
    // The round brackets matter: they make six empty values, whereas braces would make a list
    // holding the one number 6. The first three positions return the limits and the last three the
    // current numbers, each in the order viewer, collector, campaign manager.
    TSoapValues params(6);
    CallOperation(*this, "CheckGroupRights", params);
    rights.MaxNbViewer = params[0].Integer();
    rights.MaxNbCollector = params[1].Integer();
    rights.MaxNbCampaignManager = params[2].Integer();
    rights.CurrentNbViewer = params[3].Integer();
    rights.CurrentNbCollector = params[4].Integer();
    rights.CurrentNbCampaignManager = params[5].Integer();
}

int32_t TSOAPSecureManager::GetEmailCredit(int32_t ua) { return CallOperation(*this, "GetEmailCredit", {ua}).Integer(); }

bool TSOAPSecureManager::VerifySurveyHash(int32_t ua, int32_t survey, const std::string& hash) {
    return CallOperation(*this, "VerifySurveyHash", {ua, survey, hash}).Boolean();
}

bool TSOAPSecureManager::VerifyCampaignHash(int32_t ua, int32_t survey, int32_t campaign, const std::string& hash) {
    return CallOperation(*this, "VerifyCampaignHash", {ua, survey, campaign, hash}).Boolean();
}

void TSOAPSecureManager::GetSurveyInfos(int32_t ua, int32_t survey, TSurveyInfos& i) {
    // The caller's current values fill positions 2 to 9 and are overwritten from the same
    // positions afterwards. The names and order of the fields below must follow this list.
    TSoapValues params{ua,       survey,           i.CampCount, i.ResCount, i.MailCount, i.LastAnswerDate,
                       i.LastInvitation, i.LockedBy, i.LockDate,  i.Shared};
    CallOperation(*this, "GetSurveyInfos", params);
    i.CampCount = params[2].Integer();
    i.ResCount = params[3].Integer();
    i.MailCount = params[4].Integer();
    i.LastAnswerDate = params[5].Text();
    i.LastInvitation = params[6].Text();
    i.LockedBy = params[7].Text();
    i.LockDate = params[8].Text();
    i.Shared = params[9].Boolean();
}

int32_t TSOAPSecureManager::GetMaxConnexions() { return CallOperation(*this, "GetMaxConnexions", {}).Integer(); }

bool TSOAPSecureManager::CheckIncoherencyInDB() { return CallOperation(*this, "CheckIncoherencyInDB", {}).Boolean(); }

void TSOAPSecureManager::ReadUserAccountIDs(std::vector<int32_t>& ids) {
    TSoapValues params{TSoapValue()};
    // Emptied before the call, so a call that throws does not leave ids from an earlier one that
    // could be taken for the answer.
    ids.clear();
    CallOperation(*this, "ReadUserAccountIDs", params);
    ids = params[0].IntegerArray();
}

std::unique_ptr<TStringList> TSOAPSecureManager::GetUserAccountLinkedUAIds(int32_t ua) {
    const std::string text = CallOperation(*this, "GetUserAccountLinkedUAIds", {ua}).Text();
    // A reply such as "5,8" gives two entries. An empty reply is turned into an empty list without
    // going through the parser, and the pointer returned is not null in either case.
    return std::make_unique<TStringList>(text.empty() ? TStringList() : ParseDelimitedText(text, ','));
}

std::string TSOAPSecureManager::GetBaseURL() {
    // Runs without a call hash and is allowed to end quietly. In that case the text is the empty
    // value CallOperation supplies, so the caller cannot tell a failed call from an empty address
    // by the text alone.
    return CallOperation(*this, "GetBaseURL", {}, {hmNone, true}).Text();
}

void TSOAPSecureManager::HasWindowsSecureConfigured(bool& canUseWinAuth, bool& canUseDashWinAuth) {
    // Both flags are sent as the caller set them and then replaced by what the list holds after
    // the call.
    TSoapValues params{canUseWinAuth, canUseDashWinAuth};
    CallOperation(*this, "HasWindowsSecureConfigured", params, {hmNone, true});
    canUseWinAuth = params[0].Boolean();
    canUseDashWinAuth = params[1].Boolean();
}

// ---- uploaded files

void TSOAPSecureManager::PostBlocUploadedFileHeader(int32_t ua, int32_t survey, std::string& serialized,
                                                    std::string& hash) {
    // The description and the hash are sent and then replaced by the returned texts, so the caller
    // goes on with the server's versions.
    TSoapValues params{ua, survey, serialized, hash};
    CallOperation(*this, "PostBlocUploadedFileHeader", params);
    serialized = params[2].Text();
    hash = params[3].Text();
}

void TSOAPSecureManager::PostBlocUploadedFile(int32_t ua, int32_t survey, std::string& hash, TBytes& block,
                                              int32_t key) {
    TSoapValues params{ua, survey, hash, block, key};
    // The server appends each block it receives to the upload: a block whose reply was lost may
    // have been appended already, so it is never sent again within its pass.
    CallOperation(*this, "PostBlocUploadedFile", params, {hmOnce, false, false});
    // The hash and the block are replaced by what came back in their places. A caller that may
    // need the bytes it sent must keep its own copy.
    hash = params[2].Text();
    block = params[3].Bytes();
}

TBytes TSOAPSecureManager::GetUploadedFile(int32_t ua, int32_t survey, int32_t campaign, int32_t statusID,
                                           int32_t questionItem, int32_t offset, int32_t length,
                                           std::string& fuSerialized) {
    // One call fetches one piece, chosen by offset and length; going through a larger file is left
    // to the caller. The description at position 7 is sent and then updated, so it can be passed
    // on to the next call.
    TSoapValues params{ua, survey, campaign, statusID, questionItem, offset, length, fuSerialized};
    TBytes bytes = CallOperation(*this, "GetUploadedFile", params).Bytes();
    fuSerialized = params[7].Text();
    return bytes;
}

std::string TSOAPSecureManager::updateUploadedFileCollec(int32_t ua, int32_t survey, const std::string& serialized) {
    return CallOperation(*this, "updateUploadedFileCollec", {ua, survey, serialized}).Text();
}

TBytes TSOAPSecureManager::getFileCollec(int32_t ua, int32_t survey, const std::string& serialized) {
    return CallOperation(*this, "getFileCollec", {ua, survey, serialized}).Bytes();
}

bool TSOAPSecureManager::HasAntiviralScanConfigured() {
    // A call that ends quietly gives the empty value of the result type here, not an error. The
    // two checks after this one work the same way, so their answers cannot show that a call
    // failed.
    return CallOperation(*this, "HasAntiviralScanConfigured", {}, {hmNone, true}).Boolean();
}

bool TSOAPSecureManager::BlockInfectedFiles() {
    return CallOperation(*this, "BlockInfectedFiles", {}, {hmNone, true}).Boolean();
}

bool TSOAPSecureManager::CanForceConnection() {
    return CallOperation(*this, "CanForceConnection", {}, {hmNone, true}).Boolean();
}

// ---- address book, surveys on the server, dashboards

std::string TSOAPSecureManager::GetUserAdressBook(int32_t ua) {
    // Returns the text form as it arrives and leaves its reading to the caller, while
    // PostUserAdressBook takes the object and converts it.
    return CallOperation(*this, "GetUserAdressBook", {ua}).Text();
}

void TSOAPSecureManager::PostUserAdressBook(int32_t ua, const TAdressBook& addressBook) {
    CallOperation(*this, "PostUserAdressBook", {ua, TextForm(addressBook)});
}

bool TSOAPSecureManager::ExistsSurvey(int32_t ua, int32_t survey) {
    return CallOperation(*this, "ExistsSurvey", {ua, survey}).Boolean();
}

std::string TSOAPSecureManager::GetDashBoardURL(int32_t ua, int32_t survey, int32_t dashboard, int32_t page,
                                                bool secureReport, const std::string& ssoName,
                                                const std::string& useThisURLAsBaseURL) {
    return CallOperation(*this, "GetDashBoardURL", {ua, survey, dashboard, page, secureReport, ssoName, useThisURLAsBaseURL})
        .Text();
}

std::string TSOAPSecureManager::GetInformationsForMessageRestrictionDB(int32_t ua) {
    return CallOperation(*this, "GetInformationsForMessageRestrictionDB", {ua}).Text();
}

bool TSOAPSecureManager::ExistInSurveyMapping(int32_t ua, int32_t survey) {
    return CallOperation(*this, "ExistInSurveyMapping", {ua, survey}).Boolean();
}

std::string TSOAPSecureManager::GetReportCSS() {
    // This call has no header and does not use RunCall, so it resets the manager's own retry
    // members before its loop; values left by an earlier call would otherwise still be there.
    NbTries = 0;
    Retry = true;
    LastErrorMessage.clear();
    std::string css;
    while (Retry) {
        ++NbTries;
        try {
            TSoapValues params;
            css = Service->Call("GetReportCSS", params).Text();
            Retry = false;
        } catch (TCMException& e) {
            // Session errors are dealt with and then passed on. This handler must stand before the
            // general one, which would otherwise catch them too and turn them into the marker
            // text.
            mDealWithTCMExceptions(e);
            throw;
        } catch (const std::exception&) {
            // Any other failure is answered with this marker in place of a style sheet. Callers
            // have to compare the result with it before using the text as CSS.
            css = "NO_REPORT_CSS_ON_SERVER";
            Retry = false;
        }
    }
    return css;
}

std::string TSOAPSecureManager::GetDownloadStarsResources(const std::string& dirName) {
    // No hash is used, but the second option is false, so a failure is raised rather than ended
    // quietly. The other five resource calls below use the same settings.
    return CallOperation(*this, "GetDownloadStarsResources", {dirName}, {hmNone, false}).Text();
}

std::string TSOAPSecureManager::GetDownloadSelect2Resources(const std::string& dirName) {
    return CallOperation(*this, "GetDownloadSelect2Resources", {dirName}, {hmNone, false}).Text();
}

std::string TSOAPSecureManager::GetDownloadFontsResources(const std::string& dirName) {
    return CallOperation(*this, "GetDownloadFontsResources", {dirName}, {hmNone, false}).Text();
}

std::string TSOAPSecureManager::GetStarsResources() {
    return CallOperation(*this, "GetStarsResources", {}, {hmNone, false}).Text();
}

std::string TSOAPSecureManager::GetSelect2Resources() {
    return CallOperation(*this, "GetSelect2Resources", {}, {hmNone, false}).Text();
}

std::string TSOAPSecureManager::GetFontResource() {
    return CallOperation(*this, "GetFontResource", {}, {hmNone, false}).Text();
}

// ---- survey mappings

void TSOAPSecureManager::UpdateSurveyMapping(const TSurveyMapping& mapping, const TStringList* list) {
    const TServiceOperation* op = FindServiceOperation("UpdateSurveyMapping");
    RunCall([&] {
        // Converted at the start of each try.
        std::string lines;
        // Each line ends with a line break, the last one included: "a" and "b" become
        // "a\r\nb\r\n". A missing list and an empty one are both sent as an empty text.
        if (list != nullptr)
            for (const std::string& line : *list)
                lines += line + "\r\n";
        TSoapValues params{mapping.ID, TextForm(mapping), lines};
        Service->Call(op->Name, *Secure, params);
    });
}

void TSOAPSecureManager::SetSurveyMapping(const TSurveyMapping& mapping) {
    // The five ids are sent as separate values beside the text form. Both are taken from the same
    // mapping, so they agree with each other.
    CallOperation(*this, "SetSurveyMapping",
                  {mapping.ID, mapping.SourceAccountID, mapping.SourceSurveyID, mapping.TargetAccountID,
                   mapping.TargetSurveyID, TextForm(mapping)});
}

std::unique_ptr<TQuestionCollec> TSOAPSecureManager::GetQuestionCollec(int32_t ua, int32_t survey) {
    std::unique_ptr<TQuestionCollec> questions;
    CallOperation(*this, "GetQuestionCollec", TSoapValues{ua, survey}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      questions = FromText<TQuestionCollec>(reply.Text());
                  });
    return questions;
}

std::unique_ptr<TObjectCollection> TSOAPSecureManager::GetSurveyMapping(int32_t ua) {
    std::unique_ptr<TObjectCollection> mappings;
    CallOperation(*this, "GetSurveyMapping", TSoapValues{ua}, {}, [&](const TSoapValue& reply, const TSoapValues&) {
        // A new owning collection is filled in each try, so mappings read before a failure are
        // freed with it and cannot appear twice after a later try.
        auto read = std::make_unique<TObjectCollection>(1);
        for (const std::string& text : reply.TextArray()) {
            auto mapping = FromText<TSurveyMapping>(text);
            // The key is taken before release is called. Within one argument list the order of
            // evaluation is not fixed, and the pointer could already be empty when the ID is read.
            std::string key = IntToStr(mapping->ID);
            read->Add(std::move(key), mapping.release());
        }
        // Handed over only when every text of the reply has been read, so the caller does not see
        // part of the list.
        mappings = std::move(read);
    });
    return mappings;
}

void TSOAPSecureManager::DeleteSurveyMapping(int32_t mappingID) {
    CallOperation(*this, "DeleteSurveyMapping", {mappingID});
}

int32_t TSOAPSecureManager::NewSurveyMappingID() { return CallOperation(*this, "NewSurveyMappingID", {}).Integer(); }

std::unique_ptr<TMiniUserAccountWithSurveysNameCollection>
TSOAPSecureManager::GetMiniUserAccountWithSurveysNameCollection() {
    std::unique_ptr<TMiniUserAccountWithSurveysNameCollection> accounts;
    CallOperation(*this, "GetMiniUserAccountWithSurveysNameCollection", TSoapValues{}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      accounts = FromText<TMiniUserAccountWithSurveysNameCollection>(reply.Text());
                  });
    return accounts;
}

void TSOAPSecureManager::LoadJSResources(std::string& jqCloud, std::string& jquery) {
    // Both texts are sent as given and replaced only after a successful call, which leaves them
    // unchanged when an error is raised.
    TSoapValues params{jqCloud, jquery};
    try {
        Service->Call("LoadJSResources", params);
    } catch (TCMException& e) {
        // There is a single attempt. Session errors go through the common handling before they are
        // passed on; other errors reach the caller directly.
        mDealWithTCMExceptions(e);
        throw;
    }
    jqCloud = params[0].Text();
    jquery = params[1].Text();
}

// ---- sharing

void TSOAPSecureManager::AddOrUpdateSharedUser(int32_t ua, int32_t survey, int32_t sharedAccount, int32_t right) {
    CallOperation(*this, "AddOrUpdateSharedUser", {ua, survey, sharedAccount, right});
}

void TSOAPSecureManager::DeleteSharedUser(int32_t ua, int32_t survey, int32_t sharedAccount) {
    CallOperation(*this, "DeleteSharedUser", {ua, survey, sharedAccount});
}

void TSOAPSecureManager::LockSurvey(int32_t ua, int32_t survey, int32_t locker) {
    CallOperation(*this, "LockSurvey", {ua, survey, locker});
}

void TSOAPSecureManager::UnlockSurvey(int32_t ua, int32_t survey) { CallOperation(*this, "UnlockSurvey", {ua, survey}); }

bool TSOAPSecureManager::CanUserOpenSurveyWithRight(int32_t surveyAccount, int32_t survey, int32_t accountToCheck,
                                                    int32_t right) {
    return CallOperation(*this, "CanUserOpenSurveyWithRight", {surveyAccount, survey, accountToCheck, right}).Boolean();
}

std::unique_ptr<TShareLockRecord> TSOAPSecureManager::GetLockedInformationsForSurvey(int32_t ua, int32_t survey) {
    std::unique_ptr<TShareLockRecord> record;
    CallOperation(*this, "GetLockedInformationsForSurvey", TSoapValues{ua, survey}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) { record = FromText<TShareLockRecord>(reply.Text()); });
    return record;
}

std::unique_ptr<TShareHistoryList> TSOAPSecureManager::GetModificationHistoryForSurvey(int32_t ua, int32_t survey) {
    std::unique_ptr<TShareHistoryList> history;
    CallOperation(*this, "GetModificationHistoryForSurvey", TSoapValues{ua, survey}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) { history = FromText<TShareHistoryList>(reply.Text()); });
    return history;
}

std::unique_ptr<TSharedUserAccountList> TSOAPSecureManager::GetSharedUsersForSurvey(int32_t ua, int32_t survey) {
    std::unique_ptr<TSharedUserAccountList> users;
    CallOperation(*this, "GetSharedUsersForSurvey", TSoapValues{ua, survey}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      // Made as an owning list before reading, so entries already read are freed
                      // if the rest of the reply cannot be converted.
                      auto read = std::make_unique<TSharedUserAccountList>(true);
                      EncodedObjectFromText(reply.Text(), *read, FormBuffer);
                      users = std::move(read);
                  });
    return users;
}

std::unique_ptr<TSharedUserAccountList> TSOAPSecureManager::GetAllUserAccountToShare() {
    // Read as an owning list: the caller then frees the entries with the list.
    std::unique_ptr<TSharedUserAccountList> users;
    CallOperation(*this, "GetAllUserAccountToShare", TSoapValues{}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      auto read = std::make_unique<TSharedUserAccountList>(true);
                      EncodedObjectFromText(reply.Text(), *read, FormBuffer);
                      users = std::move(read);
                  });
    return users;
}

std::unique_ptr<TSharedSurveyHeaderCollection> TSOAPSecureManager::GetSharedSurveyHeaders(int32_t ua) {
    std::unique_ptr<TSharedSurveyHeaderCollection> headers;
    CallOperation(*this, "GetSharedSurveyHeaders", TSoapValues{ua}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      headers = FromText<TSharedSurveyHeaderCollection>(reply.Text());
                  });
    return headers;
}

std::unique_ptr<TUserAccount> TSOAPSecureManager::GetSharedUserAccount(int32_t ua) {
    std::unique_ptr<TUserAccount> account;
    CallOperation(*this, "GetSharedUserAccount", TSoapValues{ua}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) { account = FromText<TUserAccount>(reply.Text()); });
    AddLogSecret(account->Settings.P);
    return account;
}

std::unique_ptr<TObjectCollection> TSOAPSecureManager::GetUpdatedSurveyHeaders(int32_t ua) {
    // Read as an owning collection: the caller then frees the headers with it.
    std::unique_ptr<TObjectCollection> headers;
    CallOperation(*this, "GetUpdatedSurveyHeaders", TSoapValues{ua}, {},
                  [&](const TSoapValue& reply, const TSoapValues&) {
                      auto read = std::make_unique<TObjectCollection>(1);
                      for (const std::string& text : reply.TextArray()) {
                          auto header = FromText<TSurveyHeader>(text);
                          // As with the mappings, the ID is read while the header is still held;
                          // the collection then takes over the object under that key.
                          std::string key = IntToStr(header->ID);
                          read->Add(std::move(key), header.release());
                      }
                      headers = std::move(read);
                  });
    return headers;
}

std::string TSOAPSecureManager::GetServerParams() { return CallOperation(*this, "GetServerParams", {}).Text(); }

int32_t TSOAPSecureManager::SendPasswordRecoveryEmail(const std::string& login, int32_t modificationType,
                                                      int32_t& lockMinutesRemaining) {
    // The result and the remaining minutes are separate answers: one is the return value, the
    // other comes back at position 2.
    TSoapValues params{login, modificationType, TSoapValue()};
    const int32_t result = CallOperation(*this, "SendPasswordRecoveryEmail", params).Integer();
    lockMinutesRemaining = params[2].Integer();
    return result;
}

bool TSOAPSecureManager::RefreshUserAgentsFields(int32_t ua, int32_t survey) {
    return CallOperation(*this, "RefreshUserAgentsFields", {ua, survey}).Boolean();
}

int32_t TSOAPSecureManager::SendPasswordInitEmailRespondents(const TStringList& ids, int32_t& realProcessRespondent,
                                                             const std::string& language, const std::string& fileName) {
    // The ids are joined into one text, and the out value sits between the inputs at position 1.
    // The number actually processed is thus returned apart from the result code and can be
    // compared with the size of ids.
    TSoapValues params{CommaDelimited(ids), TSoapValue(), language, fileName};
    const int32_t result = CallOperation(*this, "SendPasswordInitEmailRespondents", params).Integer();
    realProcessRespondent = params[1].Integer();
    return result;
}

} // namespace oxbrow
