// The operations of the survey service in declaration order: the header flag, the parameters
// after the header (name, type, direction) and the result.
#include <algorithm>

#include "session/ServiceOperations.h"

namespace oxbrow {

namespace {

namespace params {

// Each row gives name, type and direction; a row without direction is an in parameter. A caller's
// value list is matched to these rows by index and needs a slot for out rows too, so this
// operation takes eight values, of which the reply fills indexes 6 and 7. Reordering rows changes
// the meaning of every existing call.
constexpr TServiceParameter LiveUpdate[] = {{"pAppType", stInteger},       {"pLanguage", stText},
                                            {"pVersion", stText},          {"pHash", stText},
                                            {"pBitIndex", stInteger},      {"pSize", stInteger},
                                            {"pBitArray", stBytes, pdOut}, {"pNbBit", stInteger, pdOut}};
// Row for row the same as LiveUpdate. What separates the two operations is the header flag in the
// table below, false there and true here, so a change to one list usually has to be weighed for
// the other.
constexpr TServiceParameter SafeLiveUpdate[] = {{"pAppType", stInteger},       {"pLanguage", stText},
                                                {"pVersion", stText},          {"pHash", stText},
                                                {"pBitIndex", stInteger},      {"pSize", stInteger},
                                                {"pBitArray", stBytes, pdOut}, {"pNbBit", stInteger, pdOut}};
// The test's login passes seven values: texts at 0 to 3, a boolean at 4, an integer array at 5 and
// an empty slot at 6. Its reply carries H4SH in an element named pLoginHashed, and that text ends
// up in slot 6, while the account itself comes back as the result.
constexpr TServiceParameter GetUserAccount[] = {{"pLogin", stText},
                                                {"pPassWord", stText},
                                                {"pConnectURL", stText},
                                                {"pSelectedWS", stText},
                                                {"pForceConnection", stBoolean},
                                                {"pAllowedUATypes", stIntegerArray},
                                                {"pLoginHashed", stText, pdOut}};
// UpdateUserAccount has the same single text row and no result either, so nothing but the
// operation name tells the two calls apart.
constexpr TServiceParameter PostUserAccount[] = {{"pUserAccount", stText}};
constexpr TServiceParameter GetUserInformation[] = {{"pIdUserA", stInteger}};
// The operation is declared without a result: the IDs come back in slot 0. The caller still passes
// a list with one value, because an empty list would not fit the single row.
constexpr TServiceParameter ReadUserAccountIDs[] = {{"pIDs", stIntegerArray, pdOut}};
// The spelling with one d is part of the operation's name, and lookup compares names exactly, so a
// corrected spelling would find nothing. The getter returns the book as its result, while the
// posting counterpart takes it as text at index 1.
constexpr TServiceParameter GetUserAdressBook[] = {{"pIdUserAccount", stInteger}};
constexpr TServiceParameter PostUserAdressBook[] = {{"pIdUserAccount", stInteger}, {"pAdressBook", stText}};
// Answers with two integers and no result, so both ends of the range are read from the value list:
// slot 2 holds the first ID and slot 3 the last.
constexpr TServiceParameter NewRespondentIDs[] = {{"pIDUserAccount", stInteger},
                                                  {"pNbIDs", stInteger},
                                                  {"pFirstIDRespondent", stInteger, pdOut},
                                                  {"pLastIDRespondent", stInteger, pdOut}};
// The flag is in-out, so the caller's boolean is sent and then replaced by the reply's. The
// integer result is separate from it, which lets a caller tell a real ID from an answer without
// one by reading slot 1 after the call.
constexpr TServiceParameter GetFirstIDLogRespondent[] = {{"pIDUserAccount", stInteger},
                                                         {"pHasResult", stBoolean, pdInOut}};
// Same shape as the call for the first ID, including the flag at index 1, so code that reads the
// flag can serve both.
constexpr TServiceParameter GetLastIDLogRespondent[] = {{"pIDUserAccount", stInteger},
                                                        {"pHasResult", stBoolean, pdInOut}};
// The collection goes out as bytes at index 1 and nothing comes back. The fetching operation below
// returns its collection as a bytes result instead, so the two directions use different places for
// the same kind of data.
constexpr TServiceParameter PostLogRespondent[] = {{"pIDUserAccount", stInteger},
                                                   {"pLogRespondentCollec", stBytes}};
// Both rows are integers, so the type check cannot notice the account and the last ID being
// swapped; the order account first, then last ID, has to be kept by the caller. GetRespondent
// follows the same order.
constexpr TServiceParameter GetLogRespondent[] = {{"pIDUserAccount", stInteger},
                                                  {"pLastIDLogRespondent", stInteger}};
constexpr TServiceParameter GetRespondent[] = {{"pIDUserAccount", stInteger},
                                               {"pLastIDRespondent", stInteger}};
constexpr TServiceParameter GetCountRespondent[] = {{"pIDUserAccount", stInteger}};
// Bytes travel both ways here: the collection in slot 2 is an in value and stays as the caller
// left it, and the answer arrives as the bytes result.
constexpr TServiceParameter GetThoseRespondentStatus[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pLogRespStatCollec", stBytes}};
// Six integers in a row, so any mix-up of positions still fits the types and goes out unnoticed.
// With a page size of 50 and page index 2, the list must end in 50, 2; written as 2, 50 it would
// be accepted just the same.
constexpr TServiceParameter GetRespondentStatusInvitationPart[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger},    {"pIDCampaign", stInteger},
    {"pSortType", stInteger},      {"pRowsPerPage", stInteger}, {"pPageIndex", stInteger}};
constexpr TServiceParameter ResetToTagStatus[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
// One row longer than GetFirstIDLogRespondent, because the survey comes in at index 1. The in-out
// flag therefore moves from slot 1 to slot 2, which matters to code that reads it by number after
// either call.
constexpr TServiceParameter GetFirstIDLogRespondentStatus[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pHasResult", stBoolean, pdInOut}};
constexpr TServiceParameter GetLastIDLogRespondentStatus[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pHasResult", stBoolean, pdInOut}};
// The in-out arrays sit at 5 and 6 with a plain boolean after them at 7, so replies cannot be
// assumed to fill the tail of the list. The reply step in Invoke checks the direction row by row:
// slots 5 and 6 are replaced, and slot 7 keeps the caller's value.
constexpr TServiceParameter PostLogRespondentStatus[] = {
    {"pIDUserAccount", stInteger},       {"pIDSurvey", stInteger},
    {"pLogRespStatCollec", stBytes},     {"pKey", stInteger},
    {"pReturnIDs", stBoolean},           {"pCampaignIDs", stIntegerArray, pdInOut},
    {"pRSIDs", stIntegerArray, pdInOut}, {"pForImport", stBoolean}};
// The campaign IDs are one text value here, not an integer array as in PostLogRespondentStatus. A
// vector of integers in slot 3 would not fit the row.
constexpr TServiceParameter GetLogRespondentStatus[] = {{"pIDUserAccount", stInteger},
                                                        {"pIDSurvey", stInteger},
                                                        {"pLastIDLogRespStat", stInteger},
                                                        {"pAllowedCampIds", stText}};
// Takes two last IDs where GetLogRespondentStatus takes one: the campaign's at 2 and the status's
// at 3. The text of allowed campaigns is therefore at index 4 here, at 3 there, and at 2 in the
// count operation below.
constexpr TServiceParameter GetRespondentStatus[] = {{"pIDUserAccount", stInteger},
                                                     {"pIDSurvey", stInteger},
                                                     {"pLastIDCampaign", stInteger},
                                                     {"pLastIDRespondentStatus", stInteger},
                                                     {"pAllowedCampIds", stText}};
constexpr TServiceParameter GetCountRespondentStatus[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pAllowedCampIds", stText}};
// Differs from SetCanUse only by the boolean at index 3. A list of four values fits this operation
// and is one too long for the other, so the two cannot share a value list.
constexpr TServiceParameter SetCanView[] = {{"pIDUserAccount", stInteger},
                                            {"pIDSurvey", stInteger},
                                            {"pLogRespStatCollec", stBytes},
                                            {"pDecrementCredit", stBoolean}};
constexpr TServiceParameter SetCanUse[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pLogRespStatCollec", stBytes}};
// Takes a count at index 2 but returns a single integer, not an array. NewDocumentID has no count
// row, so its list ends after the survey.
constexpr TServiceParameter NewImageID[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDCount", stInteger}};
constexpr TServiceParameter InitializeImageSeqID[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pImageSeqID", stInteger}};
// The type text and the file are both in values at 3 and 4. GetImage is not a mirror of this list:
// there the type is an out value at 3 and the file is the bytes result, so its list has four slots
// against five here.
constexpr TServiceParameter PostImage[] = {{"pIDUserAccount", stInteger},
                                           {"pIDSurvey", stInteger},
                                           {"pIDImage", stInteger},
                                           {"pMIMEType", stText},
                                           {"pFile", stBytes}};
// Slot 3 must be present although the caller has nothing to send in it; the reply puts the type
// text there. The parameter name differs in case from the pMIMEType of PostImage, and XML names
// are case-sensitive, so the two spellings are not interchangeable.
constexpr TServiceParameter GetImage[] = {{"pIDUserAccount", stInteger},
                                          {"pIDSurvey", stInteger},
                                          {"pIDImage", stInteger},
                                          {"pMimeType", stText, pdOut}};
// One of the two operations whose result is an integer array; GetDocumentsCollecIDs is the other.
// The IDs therefore come as the result here, whereas ReadUserAccountIDs delivers its list through
// an out value.
constexpr TServiceParameter GetImagesCollecIDs[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
constexpr TServiceParameter NewDocumentID[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
constexpr TServiceParameter GetDocumentsCollecIDs[] = {{"pIDUserAccount", stInteger},
                                                       {"pIDSurvey", stInteger}};
// The size is a value of its own at index 5, next to the bytes at 4. Nothing in this table ties
// the two together, so the caller has to keep them consistent when it builds the list.
constexpr TServiceParameter PostDocument[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDDocument", stInteger},
    {"pMIMEType", stText},         {"pFile", stBytes},       {"pFileSize", stInteger},
    {"pFileName", stText}};
// The array of IDs comes first and the account and survey follow at 1 and 2, unlike the other
// document operations, which begin with the account. A list built in their usual order would put
// an integer where an array is declared.
constexpr TServiceParameter DeleteDocuments[] = {
    {"IDDocs", stIntegerArray}, {"pIDUA", stInteger}, {"pIDSurvey", stInteger}};
// The bytes are the result, while type, size and name fill slots 3, 4 and 5. In PostDocument the
// file itself takes index 4, so size and name sit one place later there, at 5 and 6.
constexpr TServiceParameter GetDocument[] = {{"pIDUserAccount", stInteger},   {"pIDSurvey", stInteger},
                                             {"pIdDoc", stInteger},           {"pMimeType", stText, pdOut},
                                             {"pFileSize", stInteger, pdOut}, {"pFileName", stText, pdOut}};
constexpr TServiceParameter InitializeDocumentSeqID[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pDocumentSeqID", stInteger}};
constexpr TServiceParameter NewSurvey[] = {{"pIDUserAccount", stInteger}};
// The survey arrives as bytes, whereas NewSurvey returns text, so the two results cannot be read
// the same way.
constexpr TServiceParameter GetSurvey[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
// Has no survey ID row: after the account, index 1 is already the survey's bytes and index 2 the
// publish flag. Most neighbouring lists have the survey ID at index 1, so a copied value list
// would not fit.
constexpr TServiceParameter PostSurvey[] = {
    {"pIDUserAccount", stInteger}, {"pSurvey", stBytes}, {"pPublish", stBoolean}};
constexpr TServiceParameter DeleteSurvey[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
// The pages go out as bytes in slot 2. The two removing operations, UnPublishSurvey and
// DeletePublishedPages, have the same length but declare text in that place.
constexpr TServiceParameter PublishPages[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pPagesToPublish", stBytes}};
constexpr TServiceParameter UnPublishSurvey[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pShSerialized", stText}};
constexpr TServiceParameter GetPublishedPagesHash[] = {{"pIDUserAccount", stInteger},
                                                       {"pIDSurvey", stInteger}};
constexpr TServiceParameter DeletePublishedPages[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pPageTODelete", stText}};
constexpr TServiceParameter NewCampaign[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pUseThisURLAsBaseURL", stText}};
// Campaign before survey, the reverse of GetWebFormCampaignURL, where the survey is at 1 and the
// campaign at 2. Both are integers, so a list in the other order passes the type check: for survey
// 7 and campaign 3 this call needs account, 3, 7 and the other starts account, 7, 3.
constexpr TServiceParameter GetCampaign[] = {
    {"pIDUserAccount", stInteger}, {"pIDCampaign", stInteger}, {"pIDSurvey", stInteger}};
// Sends the campaign as text, the same type in which GetCampaign returns it. GetSurvey and
// PostSurvey use bytes for the survey instead.
constexpr TServiceParameter PostCampaign[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pCampaign", stText}};
constexpr TServiceParameter GetAllSurveysCampaignNames[] = {{"pIDUserAccount", stInteger}};
constexpr TServiceParameter CreateCampaigns[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDS", stIntegerArray}};
// Shares its layout with GetHTMLDynReportURL: three integers, a boolean, then two texts, with a
// text result. Only the ID at index 2 and the parameter names differ, so both call sites should
// change together when the layout does.
constexpr TServiceParameter GetWebFormCampaignURL[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDCampaign", stInteger},
    {"pSecureURL", stBoolean},     {"pSSOName", stText},     {"pUseThisURLAsBaseURL", stText}};
// Returns bytes, in contrast to ScheduleInviteFollowUp, which has no result and reports through
// in-out values. The campaign is a single integer here, whereas the scheduling call takes an array
// of campaigns.
constexpr TServiceParameter InviteFollowUp[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger},   {"pIDCampaign", stInteger},
    {"pFromEmail", stText},        {"pFromEmailName", stText}, {"pRespondentStatusArray", stIntegerArray},
    {"pInvite", stBoolean}};
// Nineteen values, of which the reply replaces five: the integers at 10, 11 and 12 and the texts
// at 13 and 16. Plain in values stand between and after them, so after a call a reader has to go
// by these positions. Being in-out, all five are also sent, which means that a list reused for a
// second call passes on what the first reply brought.
constexpr TServiceParameter ScheduleInviteFollowUp[] = {{"pIDUserAccount", stInteger},
                                                        {"pIDSurvey", stInteger},
                                                        {"pFromEmail", stText},
                                                        {"pFromEmailName", stText},
                                                        {"pRespondentStatusArray", stIntegerArray},
                                                        {"pCampaignArray", stIntegerArray},
                                                        {"pInvite", stBoolean},
                                                        {"pFollowUp", stBoolean},
                                                        {"pBatchNumber", stInteger},
                                                        {"pNBBatch", stInteger},
                                                        {"pIDJobDate", stInteger, pdInOut},
                                                        {"pIDJobTime", stInteger, pdInOut},
                                                        {"pIDInvitationToSend", stInteger, pdInOut},
                                                        {"pScheduledTimeTable", stText, pdInOut},
                                                        {"PlanningDate", stText},
                                                        {"FollowUpInterval", stInteger},
                                                        {"pMinLaunchDate", stText, pdInOut},
                                                        {"pForceSend", stBoolean},
                                                        {"pNBEmailPerHour", stInteger}};
// Twenty-nine values, with in-out rows at 8, 9 and 15. The same three names are at 10, 11 and 16
// in ScheduleInviteFollowUp, so values carried from that call to this one have to be moved: its
// slot 10 goes to slot 8 here, 11 to 9 and 16 to 15. Indexes 16 to 23 are eight integers in a row
// and 24 to 27 four texts, where a swap fits the types and is not noticed. The message texts are
// in values, so the reply does not fill them.
constexpr TServiceParameter FinalizeScheduling[] = {{"pIDUserAccount", stInteger},
                                                    {"pIDSurvey", stInteger},
                                                    {"pFromEmail", stText},
                                                    {"pFromEmailName", stText},
                                                    {"pSurveyName", stText},
                                                    {"pInvite", stBoolean},
                                                    {"pFollowUp", stBoolean},
                                                    {"pReportLanguage", stText},
                                                    {"pIDJobDate", stInteger, pdInOut},
                                                    {"pIDJobTime", stInteger, pdInOut},
                                                    {"pNbEmailsToSend", stInteger},
                                                    {"Futype", stInteger},
                                                    {"IncludeInvalid", stBoolean},
                                                    {"IncludeOptOut", stBoolean},
                                                    {"PlanningDate", stText},
                                                    {"pMinLaunchDate", stText, pdInOut},
                                                    {"pNBDoublons", stInteger},
                                                    {"pNbReSollicited", stInteger},
                                                    {"pNBNoEmailRecipients", stInteger},
                                                    {"pNBInvalids", stInteger},
                                                    {"pNbOptedOuts", stInteger},
                                                    {"pNBContactsInDataSource", stInteger},
                                                    {"pNBNotAffectedRecipients", stInteger},
                                                    {"pIDUAAutoEmailing", stInteger},
                                                    {"pRecipientList", stText},
                                                    {"pErrorMessages", stText},
                                                    {"pWarningMessages", stText},
                                                    {"pCampSummary", stText},
                                                    {"pInstantSentResult", stBytes}};
constexpr TServiceParameter StopScheduledMessages[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDsArray", stIntegerArray}};
// The array is at index 3 because the campaign takes index 2. In StopScheduledMessages the array
// itself is at 2, so the two lists differ in length as well as in their third value.
constexpr TServiceParameter CancelScheduledMessages[] = {{"pIDUserAccount", stInteger},
                                                         {"pIDSurvey", stInteger},
                                                         {"pIDCampaign", stInteger},
                                                         {"pRespondentStatusArray", stIntegerArray}};
// Gives two answers: the boolean result and the account ID in slot 1. The caller supplies two
// values although only the login is sent as input.
constexpr TServiceParameter LoginExist[] = {{"pLogin", stText}, {"pIDUserAccount", stInteger, pdOut}};
// The result is text, while the two integers after the login share a type and depend on the caller
// for their order: root account at 1, account type at 2.
constexpr TServiceParameter NewUserAccount[] = {
    {"pLogin", stText}, {"pIDRootUserAccount", stInteger}, {"pUserAccountType", stInteger}};
constexpr TServiceParameter UpdateUserAccount[] = {{"pUserAccount", stText}};
constexpr TServiceParameter DeleteUserAccount[] = {{"pIDUserAccount", stInteger}};
constexpr TServiceParameter SetLockAccount[] = {{"pIDUserAccount", stInteger}, {"pLock", stBoolean}};
// Belongs to the operations without header, so it is called through the overload that takes no
// header; passing one is refused before anything is sent.
constexpr TServiceParameter GetSSOWebServices[] = {{"sName", stText}};
// Five integers, so the order of the last three is not protected by their types.
// GetBounceEmailNBAndIDs has the same first three rows and yields the lowest and highest ID in
// slots 4 and 5 as out values, which are not the positions where this list takes its ID bounds.
constexpr TServiceParameter GetBounceEmails[] = {{"pIDUserAccount", stInteger},
                                                 {"pIDSurvey", stInteger},
                                                 {"pIDUASenderAB", stInteger},
                                                 {"pLastIDBounceEmail", stInteger},
                                                 {"pMaxBounceID", stInteger}};
constexpr TServiceParameter DeleteBounceEmails[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pBounceEmailsIDs", stIntegerArray}};
// Without a result, it reports its count in slot 3 and the two ends of the ID range in 4 and 5.
// The value list has six entries even though three are sent.
constexpr TServiceParameter GetBounceEmailNBAndIDs[] = {
    {"pIDUserAccount", stInteger},        {"pIDSurvey", stInteger},     {"pIDUASenderAB", stInteger},
    {"pNbEmailBounce", stInteger, pdOut}, {"pMinID", stInteger, pdOut}, {"pMaxID", stInteger, pdOut}};
// Identical to SetSoftBounceEmail in types, order and names. The lists can be built by the same
// code, and the operation name alone then decides which of the two is called.
constexpr TServiceParameter SetHardBounceEmail[] = {{"pIDUserAccount", stInteger},
                                                    {"pIDSurvey", stInteger},
                                                    {"pCampaignIDs", stIntegerArray},
                                                    {"pRespondentStatusIDs", stIntegerArray},
                                                    {"pEmails", stText}};
constexpr TServiceParameter SetSoftBounceEmail[] = {{"pIDUserAccount", stInteger},
                                                    {"pIDSurvey", stInteger},
                                                    {"pCampaignIDs", stIntegerArray},
                                                    {"pRespondentStatusIDs", stIntegerArray},
                                                    {"pEmails", stText}};
constexpr TServiceParameter GetBounceCountAndCampaigns[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDUASenderAB", stInteger}};
constexpr TServiceParameter GetHTMLDynReportURL[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDReport", stInteger},
    {"pSecureReport", stBoolean},  {"pSSOName", stText},     {"mUseThisURLAsBaseURL", stText}};
// Carries both the survey ID at 1 and the survey's bytes at 2. UnPublishHTMLDynReport leaves out
// the ID, which moves the bytes to 1 and the report to 2, so removing the last value of this list
// does not give the other one.
constexpr TServiceParameter PublishHTMLDynReport[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pSurvey", stBytes}, {"pIDReport", stInteger}};
constexpr TServiceParameter UnPublishHTMLDynReport[] = {
    {"pIDUserAccount", stInteger}, {"pSurvey", stBytes}, {"pIDReport", stInteger}};
// Repeats the layout of the respondent status calls, with the flag at index 2 and an integer
// result, but for report visitors. Its counterpart for the last ID has the same three rows.
constexpr TServiceParameter GetFirstIDLogReportVisitor[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pHasResult", stBoolean, pdInOut}};
constexpr TServiceParameter GetLastIDLogReportVisitor[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pHasResult", stBoolean, pdInOut}};
constexpr TServiceParameter PostLogReportVisitor[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pLogReportVisitorCollec", stBytes}};
// Account, survey, then the last ID, with bytes as the result; GetReportVisitor has the same
// layout. All three are integers, so the order rests on the caller.
constexpr TServiceParameter GetLogReportVisitor[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pLastIDLogReportVisitor", stInteger}};
constexpr TServiceParameter GetReportVisitor[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pLastIDReportVisitor", stInteger}};
constexpr TServiceParameter GetCountReportVisitor[] = {{"pIDUserAccount", stInteger},
                                                       {"pIDSurvey", stInteger}};
constexpr TServiceParameter DeleteReportVisitorsLogical[] = {{"pIDUserAccount", stInteger},
                                                             {"pIDSurvey", stInteger}};
// Has no in rows at all: the header is the sole input and the reply fills all six slots. The
// caller still hands over six values, since an empty list does not fit six rows. The three maxima
// come first, then the three current numbers in the same order, so a maximum at index i is
// compared with the number at i + 3, for example 1 with 4.
constexpr TServiceParameter CheckGroupRights[] = {
    {"pMaxNbViewer", stInteger, pdOut},          {"pMaxNbCollector", stInteger, pdOut},
    {"pMaxNbCampaignManager", stInteger, pdOut}, {"pCurrentNbViewer", stInteger, pdOut},
    {"pCurrentNbCollector", stInteger, pdOut},   {"pCurrentNbCampaignManager", stInteger, pdOut}};
constexpr TServiceParameter GetEmailCredit[] = {{"pIDUserAccount", stInteger}};
// The hash is an in value and the verdict is the boolean result. VerifyCampaignHash inserts the
// campaign at index 2, so the hash moves from 2 to 3 there.
constexpr TServiceParameter VerifySurveyHash[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pHash", stText}};
constexpr TServiceParameter VerifyCampaignHash[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDCampaign", stInteger}, {"pHash", stText}};
// Eight of the ten values are in-out, 2 to 9: three integers, four texts and a boolean. The caller
// therefore has to fill all of them with values of the right type before the call, not just the
// two IDs, and reads the answer from the same slots. There is no result to look at.
constexpr TServiceParameter GetSurveyInfos[] = {{"pIDUA", stInteger},
                                                {"pIDSurvey", stInteger},
                                                {"pCampCount", stInteger, pdInOut},
                                                {"pResCount", stInteger, pdInOut},
                                                {"pMailCount", stInteger, pdInOut},
                                                {"pLastAnswerDate", stText, pdInOut},
                                                {"pLastInvitation", stText, pdInOut},
                                                {"pLockedBy", stText, pdInOut},
                                                {"pLockDate", stText, pdInOut},
                                                {"pShared", stBoolean, pdInOut}};
constexpr TServiceParameter GetUserAccountLinkedUAIds[] = {{"pIDUserAccount", stInteger}};
// The list of IDs is declared as text, so a vector of integers does not fit slot 1.
constexpr TServiceParameter GetLinkedUserAccounts[] = {{"pIdUserAccount", stInteger}, {"FKIDList", stText}};
// Both answers are in-out booleans and there is no result, so two booleans have to be supplied and
// are overwritten in place. To compare before and after, the caller needs a copy.
constexpr TServiceParameter HasWindowsSecureConfigured[] = {{"vCanUseWinAuth", stBoolean, pdInOut},
                                                            {"vCanUseDashWinAuth", stBoolean, pdInOut}};
// Hash and block are in-out, so the caller's bytes in slot 3 are replaced by the reply's when the
// call succeeds; whoever needs the sent block again must keep its own copy. The key at 4 follows
// the in-out rows and stays untouched.
constexpr TServiceParameter PostBlocUploadedFile[] = {{"pIDUserAccount", stInteger},
                                                      {"pIDSurvey", stInteger},
                                                      {"pHash", stText, pdInOut},
                                                      {"pBlocBA", stBytes, pdInOut},
                                                      {"pKey", stInteger}};
// The hash is at index 3 here but at 2 in PostBlocUploadedFile, where 3 is the block. Slots 2 and
// 3 are both in-out text in this list, so swapping them would pass the type check.
constexpr TServiceParameter PostBlocUploadedFileHeader[] = {{"pIDUserAccount", stInteger},
                                                            {"pIDSurvey", stInteger},
                                                            {"pSerialized", stText, pdInOut},
                                                            {"pHash", stText, pdInOut}};
// Seven integers precede the in-out text at index 7. The bytes are the result, and offset and
// length at 5 and 6 have the same type, so their order matters without being checked: 4096 from
// the start is written 0, 4096.
constexpr TServiceParameter GetUploadedFile[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger},          {"pIDCampaign", stInteger},
    {"pIDRS", stInteger},          {"pIDQuestionItem", stInteger},    {"pOffset", stInteger},
    {"pLength", stInteger},        {"pFUSerialized", stText, pdInOut}};
// The operation name starts with a lower-case letter, like getFileCollec, and the lookup
// distinguishes case, so UpdateUploadedFileCollec would be unknown. The two lists are equal, but
// the results differ: text for this one, bytes for the other.
constexpr TServiceParameter updateUploadedFileCollec[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pSerialized", stText}};
constexpr TServiceParameter getFileCollec[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pSerialized", stText}};
// A single in-out text, where ReadUserAccountIDs has an out array of integers. The caller must put
// a text in slot 0 beforehand, and what it reads there afterwards is text, not a vector.
constexpr TServiceParameter GetUserAccountIDs[] = {{"pUserAccountIDs", stText, pdInOut}};
constexpr TServiceParameter ExistsSurvey[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
constexpr TServiceParameter ExistsUserAccount[] = {{"pIDUserAccount", stInteger},
                                                   {"pUserAccountType", stInteger}};
// Five in-out booleans at 3 to 7 carry the whole answer, as there is no result. They form an
// exists and contains pair for the invitation at 3 and 4, the same pair for the reminder at 5 and
// 6, and a lone flag at 7.
constexpr TServiceParameter ExistsAndContainLink[] = {{"pIDUserAccount", stInteger},
                                                      {"pIDSurvey", stInteger},
                                                      {"pIDCampaign", stInteger},
                                                      {"pInviteExists", stBoolean, pdInOut},
                                                      {"pInviteContainLink", stBoolean, pdInOut},
                                                      {"pReminderExists", stBoolean, pdInOut},
                                                      {"pReminderContainLink", stBoolean, pdInOut},
                                                      {"pIsClose", stBoolean, pdInOut}};
// Starts with an array of accounts rather than a single one, so even a request for one account
// needs a vector with one element in slot 0.
constexpr TServiceParameter GetRespondentInfos[] = {
    {"pIDUserAccounts", stIntegerArray}, {"pRespType", stInteger}, {"pChannelType", stInteger}};
constexpr TServiceParameter GetDashBoardThemes[] = {{"pDirName", stText}};
// Follows the layout of GetHTMLDynReportURL with a page ID added at index 3, which moves the
// boolean to 4 and the two texts to 5 and 6.
constexpr TServiceParameter GetDashBoardURL[] = {{"pIDUserAccount", stInteger},   {"pIDSurvey", stInteger},
                                                 {"pIDDashB", stInteger},         {"pIDPage", stInteger},
                                                 {"pSecureReport", stBoolean},    {"pSSOName", stText},
                                                 {"mUseThisURLAsBaseURL", stText}};
// Takes the account alone, while the variant by survey adds the survey at index 1. They are
// separate operations with lists of different length, so leaving out the survey in the second is
// an error and not a request for the total.
constexpr TServiceParameter GetNbPublishedDashboards[] = {{"pIDUserAccount", stInteger}};
constexpr TServiceParameter GetNbPublishedDashboardsBySurvey[] = {{"pIDUserAccount", stInteger},
                                                                  {"pIDSurvey", stInteger}};
constexpr TServiceParameter SetNbPublishedDashboards[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pNewNBPublishedDashboard", stInteger}};
// One row here, but two in the similarly named operation ending in EA, which also needs the
// survey. The list must be chosen by the full name.
constexpr TServiceParameter GetInformationsForMessageRestrictionDB[] = {{"pIDUserAccount", stInteger}};
// Combines no header, no result and two in-out texts: it goes through the overload without header,
// and both scripts are read back from the list. That list has to be a named variable, since the
// slots of a temporary are gone once the call returns.
constexpr TServiceParameter LoadJSResources[] = {{"pJQCloud", stText, pdInOut}, {"pJQuery", stText, pdInOut}};
// The three alert operations copy the shape of the three for published dashboards: account alone,
// account with survey, and a setter with the new number at index 2.
constexpr TServiceParameter GetNbEmailAlert[] = {{"pIDUserAccount", stInteger}};
constexpr TServiceParameter GetNbEmailAlertBySurvey[] = {{"pIDUserAccount", stInteger},
                                                         {"pIDSurvey", stInteger}};
constexpr TServiceParameter SetNbEmailAlert[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pNewNBEmailAlert", stInteger}};
constexpr TServiceParameter GetInformationsForMessageRestrictionEA[] = {{"pIDUserAccount", stInteger},
                                                                        {"pIDSurvey", stInteger}};
// Returns an array of texts, as GetUpdatedSurveyHeaders does; the other fetching operations around
// it return a single text.
constexpr TServiceParameter GetSurveyMapping[] = {{"pIDUAUserAccount", stInteger}};
constexpr TServiceParameter GetQuestionCollec[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
// Source account and survey are at 1 and 2, target account and survey at 3 and 4, all of them
// integers. Exchanging the pairs reverses the mapping without any complaint from the type check.
// To map survey 5 of account 1 to survey 8 of account 2, indexes 1 to 4 are 1, 5, 2, 8.
constexpr TServiceParameter SetSurveyMapping[] = {
    {"pID", stInteger},           {"pIDUserAccountFrom", stInteger},
    {"pIDSurveyFrom", stInteger}, {"pIDUserAccountTo", stInteger},
    {"pIDSurveyTo", stInteger},   {"pSerialised", stText}};
// Names its text pSerialized, where SetSurveyMapping writes pSerialised. The two spellings are
// separate parameter names and have to stay as they are. The last row is text despite the ID in
// its name.
constexpr TServiceParameter UpdateSurveyMapping[] = {
    {"pID", stInteger}, {"pSerialized", stText}, {"pLisTID", stText}};
constexpr TServiceParameter DeleteSurveyMapping[] = {{"pIDSurveyMapping", stInteger}};
constexpr TServiceParameter ExistInSurveyMapping[] = {{"pIDUserAccount", stInteger},
                                                      {"pIDSurvey", stInteger}};
constexpr TServiceParameter GetSharedUsersForSurvey[] = {{"pIDUserAccount", stInteger},
                                                         {"pIDSurvey", stInteger}};
constexpr TServiceParameter GetLockedInformationsForSurvey[] = {{"pIDUserAccount", stInteger},
                                                                {"pIDSurvey", stInteger}};
constexpr TServiceParameter GetModificationHistoryForSurvey[] = {{"pIDUserAccount", stInteger},
                                                                 {"pIDSurvey", stInteger}};
// The rights are given as an integer at index 3, after the account to share with at index 2.
// DeleteSharedUser uses the same first three rows, so its list is this one without the last value.
constexpr TServiceParameter AddOrUpdateSharedUser[] = {{"pIDUserAccount", stInteger},
                                                       {"pIDSurvey", stInteger},
                                                       {"pSharedUserAccount", stInteger},
                                                       {"pRight", stInteger}};
constexpr TServiceParameter DeleteSharedUser[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pSharedUserAccount", stInteger}};
constexpr TServiceParameter UnlockSurvey[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
// The owner's account comes first and the locking account last, with the survey between them.
// IsUserLocked expects the same order and answers with a boolean, whereas this call has no result
// and signals failure by throwing.
constexpr TServiceParameter LockSurvey[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDUserAccountLocker", stInteger}};
constexpr TServiceParameter IsUserLocked[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDUserAccountLocker", stInteger}};
constexpr TServiceParameter GetSharedSurveyHeaders[] = {{"pIDUserAccount", stInteger}};
constexpr TServiceParameter GetSharedUserAccount[] = {{"pIDUserAccount", stInteger}};
constexpr TServiceParameter GetUpdatedSurveyHeaders[] = {{"pIDUserAccount", stInteger}};
// Two accounts appear, the one the survey belongs to at 0 and the one to check at 2. Both are
// integers, so exchanging them asks about the wrong user without an error.
constexpr TServiceParameter CanUserOpenSurveyWithRight[] = {{"pIDUserAccountSurvey", stInteger},
                                                            {"pIDSurvey", stInteger},
                                                            {"pIDUserAccountToCheck", stInteger},
                                                            {"pRight", stInteger}};
constexpr TServiceParameter GetImageChart[] = {{"pJSON", stText}};
constexpr TServiceParameter GetDownloadChartJavascriptResource[] = {{"pDirName", stText}};
constexpr TServiceParameter GetDownloadFontsResources[] = {{"pDirName", stText}};
constexpr TServiceParameter GetDownloadStarsResources[] = {{"pDirName", stText}};
constexpr TServiceParameter GetDownloadSelect2Resources[] = {{"pDirName", stText}};
// Delivers an integer result and, separately, the out integer in slot 2. Both have to be read to
// get the full answer, and three values must be passed although two are sent.
constexpr TServiceParameter SendPasswordRecoveryEmail[] = {
    {"pLogin", stText}, {"pPasswordModificationType", stInteger}, {"nbLockMinutesRemains", stInteger, pdOut}};
// The out integer is in the middle, at index 1, with in texts on both sides. A caller that appends
// its output slot at the end would put a text where the integer is declared.
constexpr TServiceParameter SendPasswordInitEmailRespondents[] = {{"pIDSList", stText},
                                                                  {"realProcessRespondent", stInteger, pdOut},
                                                                  {"pLang", stText},
                                                                  {"pfilename", stText}};
// The four counts come back in slots 4 to 7 and there is no result. Eight values are needed for
// four inputs.
constexpr TServiceParameter GetCountInvitations[] = {
    {"pIDUserAccountSurvey", stInteger},  {"pIDSurvey", stInteger},
    {"pIDCampaign", stInteger},           {"campaignType", stInteger},
    {"PartiallyCount", stInteger, pdOut}, {"InvitedCount", stInteger, pdOut},
    {"ValidatedCount", stInteger, pdOut}, {"TotalCount", stInteger, pdOut}};
// The date limit is a float, so a date text does not fit slot 3. The count is the out value at
// index 4 rather than the result, unlike the other counting operations on respondents, which
// return an integer.
constexpr TServiceParameter GetCountRespondentStatusToPurge[] = {{"pIDUserAccountSurvey", stInteger},
                                                                 {"pIDSurvey", stInteger},
                                                                 {"pPurgeType", stInteger},
                                                                 {"pMaxPersonalDataExpiryDate", stFloat},
                                                                 {"RespondentStatusCount", stInteger, pdOut}};
// Shares its first four rows with the count before it and the purge after it, so one set of
// account, survey, type and date limit can select the same records in all three. From index 4 on
// they diverge: here come the sort type, rows per page and page index.
constexpr TServiceParameter GetRespondentStatusToPurge[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger},
    {"pPurgeType", stInteger},     {"pMaxPersonalDataExpiryDate", stFloat},
    {"pSortType", stInteger},      {"pRowsPerPage", stInteger},
    {"pPageIndex", stInteger}};
// After the shared four rows come the maximum number at 4 and the offset at 5, both integers and
// so open to a silent swap. The integer result is the single value returned, since every row is an
// in parameter.
constexpr TServiceParameter PurgeRespondentStatusPersonalData[] = {
    {"pIDUserAccount", stInteger},       {"pIDSurvey", stInteger},
    {"pPurgeType", stInteger},           {"pMaxPersonalDataExpiryDate", stFloat},
    {"pMaxRespondentStatus", stInteger}, {"pOffSet", stInteger}};
// The account and survey at 0 and 1 are texts here, though they are integers in nearly all other
// lists. Numeric IDs have to be turned into text first, for example 42 into "42".
constexpr TServiceParameter LogJournalActionEvent[] = {{"pIDUA", stText},
                                                       {"pIDS", stText},
                                                       {"pLogin", stText},
                                                       {"pIDElem", stText},
                                                       {"pPersonalDataList", stText},
                                                       {"pShowPersonalData", stBoolean},
                                                       {"pPersonalDataActionType", stInteger}};
constexpr TServiceParameter RefreshUserAgentsFields[] = {{"pIDUserAccount", stInteger},
                                                         {"pIDSurvey", stInteger}};
constexpr TServiceParameter GetCampaignMiniModel[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDCampaign", stInteger}};
constexpr TServiceParameter GetSurveyMiniModel[] = {{"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}};
// Uses floats for its two dates at 3 and 4, as the purge operations do for theirs, while the
// scheduling operations pass dates as text. A date value cannot be handed from one group to the
// other unconverted.
constexpr TServiceParameter GetInvitationJobsMiniModel[] = {
    {"pIDUserAccount", stInteger}, {"pIDSurvey", stInteger}, {"pIDCampaign", stInteger},
    {"pFromDate", stFloat},        {"pToDate", stFloat},     {"pMaxJobsCount", stInteger}};

} // namespace params

// Each entry joins a name, the header flag, the parameter rows and the result type. The entry
// refers to its rows instead of holding them, which is why they are namespace-level constants that
// live as long as the program. Empty braces mean no parameters and call for an empty value list,
// as in GetBaseURL; stNone means that the reply brings no result. A new operation needs its rows
// above, unless it has none, and one entry here. If a name occurred twice, the search would stop
// at the first.
constexpr TServiceOperation Operations[] = {
    {"LiveUpdate", false, params::LiveUpdate, stBoolean},
    {"SafeLiveUpdate", true, params::SafeLiveUpdate, stBoolean},
    {"GetUserAccount", true, params::GetUserAccount, stText},
    {"PostUserAccount", true, params::PostUserAccount, stNone},
    {"ReleaseUserAccount", true, {}, stNone},
    {"GetUserInformation", true, params::GetUserInformation, stText},
    {"ReadUserAccountIDs", true, params::ReadUserAccountIDs, stNone},
    {"GetUserAdressBook", true, params::GetUserAdressBook, stText},
    {"PostUserAdressBook", true, params::PostUserAdressBook, stNone},
    {"NewRespondentIDs", true, params::NewRespondentIDs, stNone},
    {"GetFirstIDLogRespondent", true, params::GetFirstIDLogRespondent, stInteger},
    {"GetLastIDLogRespondent", true, params::GetLastIDLogRespondent, stInteger},
    {"PostLogRespondent", true, params::PostLogRespondent, stNone},
    {"GetLogRespondent", true, params::GetLogRespondent, stBytes},
    {"GetRespondent", true, params::GetRespondent, stBytes},
    {"GetCountRespondent", true, params::GetCountRespondent, stInteger},
    {"GetThoseRespondentStatus", true, params::GetThoseRespondentStatus, stBytes},
    {"GetRespondentStatusInvitationPart", true, params::GetRespondentStatusInvitationPart, stBytes},
    {"ResetToTagStatus", true, params::ResetToTagStatus, stNone},
    {"GetFirstIDLogRespondentStatus", true, params::GetFirstIDLogRespondentStatus, stInteger},
    {"GetLastIDLogRespondentStatus", true, params::GetLastIDLogRespondentStatus, stInteger},
    {"PostLogRespondentStatus", true, params::PostLogRespondentStatus, stNone},
    {"GetLogRespondentStatus", true, params::GetLogRespondentStatus, stBytes},
    {"GetRespondentStatus", true, params::GetRespondentStatus, stBytes},
    {"GetCountRespondentStatus", true, params::GetCountRespondentStatus, stInteger},
    {"SetCanView", true, params::SetCanView, stNone},
    {"SetCanUse", true, params::SetCanUse, stNone},
    {"NewImageID", true, params::NewImageID, stInteger},
    {"InitializeImageSeqID", true, params::InitializeImageSeqID, stNone},
    {"PostImage", true, params::PostImage, stNone},
    {"GetImage", true, params::GetImage, stBytes},
    {"GetImagesCollecIDs", true, params::GetImagesCollecIDs, stIntegerArray},
    {"NewDocumentID", true, params::NewDocumentID, stInteger},
    {"GetDocumentsCollecIDs", true, params::GetDocumentsCollecIDs, stIntegerArray},
    {"PostDocument", true, params::PostDocument, stNone},
    {"DeleteDocuments", true, params::DeleteDocuments, stNone},
    {"GetDocument", true, params::GetDocument, stBytes},
    {"InitializeDocumentSeqID", true, params::InitializeDocumentSeqID, stNone},
    {"NewSurvey", true, params::NewSurvey, stText},
    {"GetSurvey", true, params::GetSurvey, stBytes},
    {"PostSurvey", true, params::PostSurvey, stNone},
    {"DeleteSurvey", true, params::DeleteSurvey, stNone},
    {"PublishPages", true, params::PublishPages, stNone},
    {"UnPublishSurvey", true, params::UnPublishSurvey, stNone},
    {"GetPublishedPagesHash", true, params::GetPublishedPagesHash, stText},
    {"DeletePublishedPages", true, params::DeletePublishedPages, stNone},
    {"NewCampaign", true, params::NewCampaign, stText},
    {"GetCampaign", true, params::GetCampaign, stText},
    {"PostCampaign", true, params::PostCampaign, stNone},
    {"GetAllSurveysCampaignNames", true, params::GetAllSurveysCampaignNames, stText},
    {"CreateCampaigns", true, params::CreateCampaigns, stNone},
    {"GetWebFormCampaignURL", true, params::GetWebFormCampaignURL, stText},
    {"InviteFollowUp", true, params::InviteFollowUp, stBytes},
    {"ScheduleInviteFollowUp", true, params::ScheduleInviteFollowUp, stNone},
    {"FinalizeScheduling", true, params::FinalizeScheduling, stNone},
    {"StopScheduledMessages", true, params::StopScheduledMessages, stNone},
    {"CancelScheduledMessages", true, params::CancelScheduledMessages, stNone},
    {"LoginExist", true, params::LoginExist, stBoolean},
    {"NewUserAccount", true, params::NewUserAccount, stText},
    {"UpdateUserAccount", true, params::UpdateUserAccount, stNone},
    {"DeleteUserAccount", true, params::DeleteUserAccount, stNone},
    {"SetLockAccount", true, params::SetLockAccount, stNone},
    {"GetSSOWebServices", false, params::GetSSOWebServices, stText},
    {"GetDateTime", true, {}, stText},
    {"IconvExist", true, {}, stInteger},
    {"GetBounceEmails", true, params::GetBounceEmails, stBytes},
    {"DeleteBounceEmails", true, params::DeleteBounceEmails, stNone},
    {"GetBounceEmailNBAndIDs", true, params::GetBounceEmailNBAndIDs, stNone},
    {"SetHardBounceEmail", true, params::SetHardBounceEmail, stNone},
    {"SetSoftBounceEmail", true, params::SetSoftBounceEmail, stNone},
    {"GetBounceCountAndCampaigns", true, params::GetBounceCountAndCampaigns, stText},
    {"GetHTMLDynReportURL", true, params::GetHTMLDynReportURL, stText},
    {"PublishHTMLDynReport", true, params::PublishHTMLDynReport, stNone},
    {"UnPublishHTMLDynReport", true, params::UnPublishHTMLDynReport, stNone},
    {"GetReportCSS", false, {}, stText},
    {"GetFirstIDLogReportVisitor", true, params::GetFirstIDLogReportVisitor, stInteger},
    {"GetLastIDLogReportVisitor", true, params::GetLastIDLogReportVisitor, stInteger},
    {"PostLogReportVisitor", true, params::PostLogReportVisitor, stNone},
    {"GetLogReportVisitor", true, params::GetLogReportVisitor, stBytes},
    {"GetReportVisitor", true, params::GetReportVisitor, stBytes},
    {"GetCountReportVisitor", true, params::GetCountReportVisitor, stInteger},
    {"DeleteReportVisitorsLogical", true, params::DeleteReportVisitorsLogical, stNone},
    {"CheckGroupRights", true, params::CheckGroupRights, stNone},
    {"GetEmailCredit", true, params::GetEmailCredit, stInteger},
    {"CanDisplayPasswords", true, {}, stBoolean},
    {"VerifySurveyHash", true, params::VerifySurveyHash, stBoolean},
    {"VerifyCampaignHash", true, params::VerifyCampaignHash, stBoolean},
    {"GetSurveyInfos", true, params::GetSurveyInfos, stNone},
    {"GetMaxConnexions", true, {}, stInteger},
    {"GetUserAccountLinkedUAIds", true, params::GetUserAccountLinkedUAIds, stText},
    {"GetLinkedUserAccounts", true, params::GetLinkedUserAccounts, stText},
    {"CheckIncoherencyInDB", true, {}, stBoolean},
    {"GetBaseURL", false, {}, stText},
    {"HasWindowsSecureConfigured", true, params::HasWindowsSecureConfigured, stNone},
    {"PostBlocUploadedFile", true, params::PostBlocUploadedFile, stNone},
    {"PostBlocUploadedFileHeader", true, params::PostBlocUploadedFileHeader, stNone},
    {"GetUploadedFile", true, params::GetUploadedFile, stBytes},
    {"updateUploadedFileCollec", true, params::updateUploadedFileCollec, stText},
    {"getFileCollec", true, params::getFileCollec, stBytes},
    {"HasAntiviralScanConfigured", true, {}, stBoolean},
    {"BlockInfectedFiles", true, {}, stBoolean},
    {"GetUserAccountIDs", true, params::GetUserAccountIDs, stNone},
    {"CanForceConnection", true, {}, stBoolean},
    {"GetCampaignMainURL", false, {}, stText},
    {"GetCampaignAvailablesURL", false, {}, stText},
    {"GetReportMainURL", false, {}, stText},
    {"GetReportAvailablesURL", false, {}, stText},
    {"ExistsSurvey", true, params::ExistsSurvey, stBoolean},
    {"ExistsUserAccount", true, params::ExistsUserAccount, stBoolean},
    {"ExistsAndContainLink", true, params::ExistsAndContainLink, stNone},
    {"GetRespondentInfos", true, params::GetRespondentInfos, stText},
    {"GetDashBoardThemes", true, params::GetDashBoardThemes, stText},
    {"GetDashBoardAvailableThemes", true, {}, stText},
    {"GetDashBoardAvailablesURL", false, {}, stText},
    {"GetDashBoardMainURL", false, {}, stText},
    {"GetDashBoardURL", true, params::GetDashBoardURL, stText},
    {"GetNbPublishedDashboards", true, params::GetNbPublishedDashboards, stInteger},
    {"GetNbPublishedDashboardsBySurvey", true, params::GetNbPublishedDashboardsBySurvey, stInteger},
    {"SetNbPublishedDashboards", true, params::SetNbPublishedDashboards, stNone},
    {"GetInformationsForMessageRestrictionDB", true, params::GetInformationsForMessageRestrictionDB, stText},
    {"LoadJSResources", false, params::LoadJSResources, stNone},
    {"GetNbEmailAlert", true, params::GetNbEmailAlert, stInteger},
    {"GetNbEmailAlertBySurvey", true, params::GetNbEmailAlertBySurvey, stInteger},
    {"SetNbEmailAlert", true, params::SetNbEmailAlert, stNone},
    {"GetInformationsForMessageRestrictionEA", true, params::GetInformationsForMessageRestrictionEA, stText},
    {"GetMiniUserAccountWithSurveysNameCollection", true, {}, stText},
    {"GetSurveyMapping", true, params::GetSurveyMapping, stTextArray},
    {"NewSurveyMappingID", true, {}, stInteger},
    {"GetQuestionCollec", true, params::GetQuestionCollec, stText},
    {"SetSurveyMapping", true, params::SetSurveyMapping, stNone},
    {"UpdateSurveyMapping", true, params::UpdateSurveyMapping, stNone},
    {"DeleteSurveyMapping", true, params::DeleteSurveyMapping, stNone},
    {"ExistInSurveyMapping", true, params::ExistInSurveyMapping, stBoolean},
    {"GetSharedUsersForSurvey", true, params::GetSharedUsersForSurvey, stText},
    {"GetLockedInformationsForSurvey", true, params::GetLockedInformationsForSurvey, stText},
    {"GetModificationHistoryForSurvey", true, params::GetModificationHistoryForSurvey, stText},
    {"GetAllUserAccountToShare", true, {}, stText},
    {"AddOrUpdateSharedUser", true, params::AddOrUpdateSharedUser, stNone},
    {"DeleteSharedUser", true, params::DeleteSharedUser, stNone},
    {"UnlockSurvey", true, params::UnlockSurvey, stNone},
    {"LockSurvey", true, params::LockSurvey, stNone},
    {"IsUserLocked", true, params::IsUserLocked, stBoolean},
    {"GetSharedSurveyHeaders", true, params::GetSharedSurveyHeaders, stText},
    {"GetSharedUserAccount", true, params::GetSharedUserAccount, stText},
    {"GetUpdatedSurveyHeaders", true, params::GetUpdatedSurveyHeaders, stTextArray},
    {"CanUserOpenSurveyWithRight", true, params::CanUserOpenSurveyWithRight, stBoolean},
    {"GetImageChart", true, params::GetImageChart, stText},
    {"GetChartJavascriptResource", true, {}, stText},
    {"GetDownloadChartJavascriptResource", true, params::GetDownloadChartJavascriptResource, stText},
    {"GetServerParams", true, {}, stText},
    {"GetFontResource", true, {}, stText},
    {"GetSelect2Resources", true, {}, stText},
    {"GetDownloadFontsResources", true, params::GetDownloadFontsResources, stText},
    {"GetStarsResources", true, {}, stText},
    {"GetDownloadStarsResources", true, params::GetDownloadStarsResources, stText},
    {"GetDownloadSelect2Resources", true, params::GetDownloadSelect2Resources, stText},
    {"SendPasswordRecoveryEmail", true, params::SendPasswordRecoveryEmail, stInteger},
    {"SendPasswordInitEmailRespondents", true, params::SendPasswordInitEmailRespondents, stInteger},
    {"GetCountInvitations", true, params::GetCountInvitations, stNone},
    {"GetCountRespondentStatusToPurge", true, params::GetCountRespondentStatusToPurge, stNone},
    {"GetRespondentStatusToPurge", true, params::GetRespondentStatusToPurge, stBytes},
    {"PurgeRespondentStatusPersonalData", true, params::PurgeRespondentStatusPersonalData, stInteger},
    {"LogJournalActionEvent", true, params::LogJournalActionEvent, stInteger},
    {"RefreshUserAgentsFields", true, params::RefreshUserAgentsFields, stBoolean},
    {"GetCampaignMiniModel", true, params::GetCampaignMiniModel, stText},
    {"GetSurveyMiniModel", true, params::GetSurveyMiniModel, stText},
    {"GetInvitationJobsMiniModel", true, params::GetInvitationJobsMiniModel, stText},
};

} // namespace

// The span points at the constant table, so it stays valid for the whole run and costs no copy.
// Callers see the entries in table order.
std::span<const TServiceOperation> ServiceOperations() {
    return Operations;
}

// Compares the full name, with case, against each entry in turn; GetUsrAccount and getuseraccount
// both end without a match and give null. The pointer leads into the constant table, so callers
// may keep it and must not free it.
const TServiceOperation* FindServiceOperation(std::string_view name) {
    const auto found =
        std::find_if(std::begin(Operations), std::end(Operations),
                     [name](const TServiceOperation& operation) { return operation.Name == name; });
    return found == std::end(Operations) ? nullptr : &*found;
}

// Replaces the first placeholder with the name as given, without checking that such an operation
// exists. The placeholder is 15 characters long, so GetImage with its 8 makes the action 7
// characters shorter than the pattern. The pattern must contain the placeholder: otherwise find
// returns npos and replace throws std::out_of_range.
std::string SoapActionOf(std::string_view operation) {
    constexpr std::string_view placeholder = "%operationName%";
    std::string action(JaxelServerActionPattern);
    action.replace(action.find(placeholder), placeholder.size(), operation);
    return action;
}

// The names are string literals, so the returned view never dangles. The switch has no default
// branch, which lets a compiler warn when a type is added to the enumeration without a name here.
std::string_view SoapTypeName(TSoapType type) {
    switch (type) {
    case stNone:
        return "none";
    case stInteger:
        return "integer";
    case stText:
        return "text";
    case stBoolean:
        return "boolean";
    case stFloat:
        return "float";
    case stBytes:
        return "bytes";
    case stIntegerArray:
        return "integer array";
    case stTextArray:
        return "text array";
    }
    // Reached when the value matches none of the cases, for instance an integer cast to the type;
    // without it the function would end without returning a value.
    return "unknown";
}

} // namespace oxbrow
