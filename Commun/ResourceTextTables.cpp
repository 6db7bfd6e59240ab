// The resource texts: {English (built into the program), French (the French language library)},
// as Windows-1252 text with accented letters as \x escapes.
#include <array>
#include <iterator>

#include "Commun/ResourceTextTables.h"
#include "Commun/ResourceTexts.h"

// clang-format off
namespace oxbrow {

// The codes are in alphabetical order, and IsoLanguageNames follows them entry by entry: "aa" at
// index 0 belongs to Afar and "zu" at index 185 to Zulu. A code added, removed or moved here needs
// the same change at the same index there, or every later language takes its neighbour's name. The
// compiler refuses more codes than IsoLanguageCount, but with fewer it silently fills the end with
// null pointers.
const std::array<const char*, IsoLanguageCount> IsoLanguageCodes = {
    "aa", "ab", "ae", "af", "ak", "am", "an", "ar", "as", "av", "ay", "az",
    "ba", "be", "bg", "bh", "bi", "bm", "bn", "bo", "br", "bs", "ca", "ce",
    "ch", "co", "cr", "cs", "cu", "cv", "cy", "da", "de", "dv", "dz", "ee",
    "el", "en", "eo", "es", "et", "eu", "fa", "ff", "fi", "fj", "fo", "fr",
    "fy", "ga", "gd", "gl", "gn", "gu", "gv", "ha", "he", "hi", "ho", "hr",
    "ht", "hu", "hy", "hz", "ia", "id", "ie", "ig", "ii", "ik", "io", "is",
    "it", "iu", "ja", "jv", "ka", "kg", "ki", "kj", "kk", "kl", "km", "kn",
    "ko", "kr", "ks", "ku", "kv", "kw", "ky", "la", "lb", "lg", "li", "ln",
    "lo", "lt", "lu", "lv", "mg", "mh", "mi", "mk", "ml", "mn", "mo", "mr",
    "ms", "mt", "my", "na", "nb", "nd", "ne", "ng", "nl", "nn", "no", "nr",
    "nv", "ny", "oc", "oj", "om", "or", "os", "pa", "pi", "pl", "ps", "pt",
    "qu", "rm", "rn", "ro", "ru", "rw", "sa", "sc", "sd", "se", "sg", "sh",
    "si", "sk", "sl", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sv",
    "sw", "ta", "te", "tg", "th", "ti", "tk", "tl", "tn", "to", "tr", "ts",
    "tt", "tw", "ty", "ug", "uk", "ur", "uz", "ve", "vi", "vo", "wa", "wo",
    "xh", "yi", "yo", "za", "zh", "zu",
};

namespace resource_data {

// Each side holds the code of its own language, so taking a side here as in the other pairs tells
// which language is in use. Two rules hold for the tables below. A \x escape takes in every
// hexadecimal digit that follows it, so a literal is split where the next letter is a to f:
// "N\xE9" "erlandais" keeps the e out of the escape. Tables of fixed size are ordered lists, so an
// entry inserted in the middle shifts all later ones; the numbers beside InitialThreadTexts start
// at 1, which puts text 18 at index 17.
const TTextPair InterfaceLanguageCode = {"en", "fr"};

// Text styles of dashboards.
const TTextPair DashboardTextStyles[5] = {
    {"Dashboard title", "Titre du tableau de bord"},
    {"Section title", "Titre de section"},
    {"Sub-section title", "Titre de sous-section"},
    {"Normal", "Normal"},
    {"Comment", "Commentaire"},
};

// Names of the 35 survey languages, in the order of the language table.
const TTextPair LanguageNames[35] = {
    {"Albanian", "Albanais"},
    {"Armenian", "Arm\xE9nien"},
    {"Bulgarian", "Bulgare"},
    {"Burmese", "Birman"},
    {"Chinese", "Chinois"},
    {"Croatian", "Croate"},
    {"Czech", "Tch\xE8que"},
    {"Danish", "Danois"},
    {"Dutch", "N\xE9" "erlandais"},
    {"English", "Anglais"},
    {"Estonian", "Estonien"},
    {"Finnish", "Finnois"},
    {"French", "Fran\xE7" "ais"},
    {"Georgian", "G\xE9orgien"},
    {"German", "Allemand"},
    {"Greek", "Grec"},
    {"Hindi", "Hindi"},
    {"Hungarian", "Hongrois"},
    {"Italian", "Italien"},
    {"Japanese", "Japonais"},
    {"Korean", "Cor\xE9" "en"},
    {"Latvian", "Letton"},
    {"Lithuanian", "Lituanien"},
    {"Norwegian", "Norv\xE9gien"},
    {"Polish", "Polonais"},
    {"Portuguese", "Portugais"},
    {"Romanian", "Roumain"},
    {"Russian", "Russe"},
    {"Serbian", "Serbe"},
    {"Slovak", "Slovaque"},
    {"Slovenian", "Slov\xE8ne"},
    {"Spanish", "Espagnol"},
    {"Swedish", "Su\xE9" "dois"},
    {"Thai", "Tha\xEF"},
    {"Turkish", "Turc"},
};

// Descriptions of the 15 export charsets, in the order of the charset table.
const TTextPair CharsetDescriptions[15] = {
    {"Unicode, International - Asia", "Unicode, International - Asie"},
    {"Latin-1, Western Europe", "Latin-1, Europe occidentale"},
    {"Central Europe", "Europe centrale"},
    {"Cyrillic, Russian", "Cyrillique, russe"},
    {"Greek", "Grec"},
    {"Turkish", "Turc"},
    {"Latvian, Lithuanian", "Letton, lituanien"},
    {"Estonian", "Estonien"},
    {"Cyrillic, Russian", "Cyrillique, russe"},
    {"Greek", "Grec"},
    {"Hebrew", "H\xE9" "breu"},
    {"Arabic", "Arabe"},
    {"Chinese", "Chinois"},
    {"Japanese", "Japonais"},
    {"Korean", "Cor\xE9" "en"},
};

// Captions of the message dialog buttons.
const TTextPair MessageDialogButtons[9] = {
    {"&Yes", "&Oui"},
    {"&No", "&Non"},
    {"&Ok", "&Ok"},
    {"&Cancel", "&Annuler"},
    {"&Cancel", "&Annuler"},
    {"&Retry", "&R\xE9" "essayer"},
    {"&Ignore", "&Ignorer"},
    {"&All", "&Tous"},
    {"&Help", "&Aide"},
};

// Titles of the message dialog.
const TTextPair MessageDialogTitles[4] = {
    {"Warning", "Avertissement"},
    {"Error", "Erreur"},
    {"Information", "Information"},
    {"Confirmation", "Confirmation"},
};

// Texts of the survey logic errors 1 to 30 (entry n-1 for error n).
const TTextPair SurveyLogicErrors[30] = {
    {" : Logic Branch condition is undefined.",
     " : La condition de la branche logique n'est pas d\xE9" "finie."},
    {" : Logic Branch condition is invalid.", " : La condition de la branche logique n'est pas valide."},
    {" : The page does not contain a 'Previous' button.",
     " : La page ne contient pas de bouton 'Pr\xE9" "c\xE9" "dent'."},
    {" : The page does not contain a 'Next' button. Next pages are inaccessible.",
     " : La page ne contient pas de bouton 'Suivant'. Les pages suivantes sont inaccessibles."},
    {" : 'Previous' button is invalid. This page has no previous pages.",
     " : Le bouton 'Pr\xE9" "c\xE9" "dent' n'est pas valide. Cette page n'a pas de page pr\xE9" "c\xE9" "dente."},
    {" : 'Next' button is invalid. This is the last page.",
     " : Le bouton 'Suivant' n'est pas valide. Cette page est la derni\xE8re."},
    {" : 'Close' button is missing. The 'Close' button is mandatory on the last survey page(s).",
     " : Le bouton 'Fermer' est absent. Le bouton 'Fermer' est obligatoire sur la ou les derni\xE8res pages du questionnaire."},
    {" : 'Close' button is invalid. This page is not at end of survey.",
     " : Le bouton 'Fermer' n'est pas valide. Cette page n'est pas en fin de questionnaire."},
    {" : Invalid Question input condition", " : Condition d'affichage de la question non valide"},
    {" : 'Close' button is missing. 'Close' button is mandatory on the last survey page in Page Random Rotation groups.",
     " : Le bouton 'Fermer' est absent. Le bouton 'Fermer' est obligatoire sur la derni\xE8re page du questionnaire dans les groupes de rotation al\xE9" "atoire de pages."},
    {" : Question random rotation items are different sizes.",
     " : Les \xE9l\xE9ments de la rotation al\xE9" "atoire des questions sont de tailles diff\xE9rentes."},
    {" : Answer random rotation items are different sizes.",
     " : Les \xE9l\xE9ments de la rotation al\xE9" "atoire des r\xE9ponses sont de tailles diff\xE9rentes."},
    {" : 'Previous' button invalid on one of the first possible pages in the same page random rotation group.",
     " : Bouton 'Pr\xE9" "c\xE9" "dent' non valide sur l'une des premi\xE8res pages possibles du m\xEAme groupe de rotation al\xE9" "atoire de pages."},
    {" : Prohibited button.", " : Bouton interdit."},
    {" : Prohibited progress bar.", " : Barre de progression interdite."},
    {" : Prohibited question.", " : Question interdite."},
    {" : A ranking question contains more ranks than selection items\\.",
     " : Une question de classement contient plus de rangs que d'\xE9l\xE9ments \xE0 s\xE9lectionner."},
    {" : The link's target page has been deleted or is invalid. A target page must not be in a logic branch or in a Page Random Rotation group.",
     " : La page cible du lien a \xE9t\xE9 supprim\xE9" "e ou n'est pas valide. Une page cible ne doit se trouver ni dans une branche logique ni dans un groupe de rotation al\xE9" "atoire de pages."},
    {" : The link's target page is the page itself.", " : La page cible du lien est la page elle-m\xEAme."},
    {" : The link's target page is invalid. No page selected.",
     " : La page cible du lien n'est pas valide. Aucune page s\xE9lectionn\xE9" "e."},
    {" : Invalid multiple image. The display conditions refer to a deleted question.",
     " : Image multiple non valide. Les conditions d'affichage font r\xE9" "f\xE9rence \xE0 une question supprim\xE9" "e."},
    {" : Invalid multiple image. An image has not been set.",
     " : Image multiple non valide. Une image n'a pas \xE9t\xE9 d\xE9" "finie."},
    {" : Logic branch does not contain a page.", " : La branche logique ne contient aucune page."},
    {" : \"File\" questions are not authorized for your user account.",
     " : Les questions \"Fichier\" ne sont pas autoris\xE9" "es pour votre compte utilisateur."},
    {" : The \"Link to a document\" item is not authorized for your user account.",
     " : L'\xE9l\xE9ment \"Lien vers un document\" n'est pas autoris\xE9 pour votre compte utilisateur."},
    {" : The \"Link to a document\" item must contain at least one default document.",
     " : L'\xE9l\xE9ment \"Lien vers un document\" doit contenir au moins un document par d\xE9" "faut."},
    {" : A question is configured to display the next page even though it does not exist.",
     " : Une question est configur\xE9" "e pour afficher la page suivante alors que celle-ci n'existe pas."},
    {" : A question is configured to end the survey even though several pages of the survey remain.",
     " : Une question est configur\xE9" "e pour terminer le questionnaire alors qu'il en reste plusieurs pages."},
    {" : A question is configured to go to the next page when it is answered. Caution: several questions are included on this page.",
     " : Une question est configur\xE9" "e pour passer \xE0 la page suivante d\xE8s qu'on y r\xE9pond. Attention : cette page contient plusieurs questions."},
    {" : A question is configured to end the survey when it is answered. Caution: several questions are included on this page.",
     " : Une question est configur\xE9" "e pour terminer le questionnaire d\xE8s qu'on y r\xE9pond. Attention : cette page contient plusieurs questions."},
};

// Errors of the display condition of a survey language.
const TTextPair LanguageConditionErrors[2] = {
    {" : This language's display condition is undefined.",
     " : La condition d'affichage de cette langue n'est pas d\xE9" "finie."},
    {" : This language's display condition is invalid.",
     " : La condition d'affichage de cette langue n'est pas valide."},
};

// Display names of the merge-field tokens of campaign messages, in token order.
const TTextPair MergeFieldTags[107] = {
    {"#Link#", "#Lien#"},
    {"#SurName#", "#Nom#"},
    {"#First Name#", "#Pr\xE9nom#"},
    {"#Field1#", "#Champ1#"},
    {"#Field2#", "#Champ2#"},
    {"#Field3#", "#Champ3#"},
    {"#Field4#", "#Champ4#"},
    {"#Field5#", "#Champ5#"},
    {"#Field6#", "#Champ6#"},
    {"#Field7#", "#Champ7#"},
    {"#Field8#", "#Champ8#"},
    {"#Field9#", "#Champ9#"},
    {"#Field10#", "#Champ10#"},
    {"#Field11#", "#Champ11#"},
    {"#Field12#", "#Champ12#"},
    {"#Field13#", "#Champ13#"},
    {"#Field14#", "#Champ14#"},
    {"#Field15#", "#Champ15#"},
    {"#Field16#", "#Champ16#"},
    {"#Field17#", "#Champ17#"},
    {"#Field18#", "#Champ18#"},
    {"#Field19#", "#Champ19#"},
    {"#Field20#", "#Champ20#"},
    {"#Field21#", "#Champ21#"},
    {"#Field22#", "#Champ22#"},
    {"#Field23#", "#Champ23#"},
    {"#Field24#", "#Champ24#"},
    {"#Field25#", "#Champ25#"},
    {"#Field26#", "#Champ26#"},
    {"#Field27#", "#Champ27#"},
    {"#Field28#", "#Champ28#"},
    {"#Field29#", "#Champ29#"},
    {"#Field30#", "#Champ30#"},
    {"#Field31#", "#Champ31#"},
    {"#Field32#", "#Champ32#"},
    {"#Field33#", "#Champ33#"},
    {"#Field34#", "#Champ34#"},
    {"#Field35#", "#Champ35#"},
    {"#Field36#", "#Champ36#"},
    {"#Field37#", "#Champ37#"},
    {"#Field38#", "#Champ38#"},
    {"#Field39#", "#Champ39#"},
    {"#Field40#", "#Champ40#"},
    {"#Field41#", "#Champ41#"},
    {"#Field42#", "#Champ42#"},
    {"#Field43#", "#Champ43#"},
    {"#Field44#", "#Champ44#"},
    {"#Field45#", "#Champ45#"},
    {"#Field46#", "#Champ46#"},
    {"#Field47#", "#Champ47#"},
    {"#Field48#", "#Champ48#"},
    {"#Field49#", "#Champ49#"},
    {"#Field50#", "#Champ50#"},
    {"#Field51#", "#Champ51#"},
    {"#Field52#", "#Champ52#"},
    {"#Field53#", "#Champ53#"},
    {"#Field54#", "#Champ54#"},
    {"#Field55#", "#Champ55#"},
    {"#Field56#", "#Champ56#"},
    {"#Field57#", "#Champ57#"},
    {"#Field58#", "#Champ58#"},
    {"#Field59#", "#Champ59#"},
    {"#Field60#", "#Champ60#"},
    {"#Field61#", "#Champ61#"},
    {"#Field62#", "#Champ62#"},
    {"#Field63#", "#Champ63#"},
    {"#Field64#", "#Champ64#"},
    {"#Field65#", "#Champ65#"},
    {"#Field66#", "#Champ66#"},
    {"#Field67#", "#Champ67#"},
    {"#Field68#", "#Champ68#"},
    {"#Field69#", "#Champ69#"},
    {"#Field70#", "#Champ70#"},
    {"#Field71#", "#Champ71#"},
    {"#Field72#", "#Champ72#"},
    {"#Field73#", "#Champ73#"},
    {"#Field74#", "#Champ74#"},
    {"#Field75#", "#Champ75#"},
    {"#Field76#", "#Champ76#"},
    {"#Field77#", "#Champ77#"},
    {"#Field78#", "#Champ78#"},
    {"#Field79#", "#Champ79#"},
    {"#Field80#", "#Champ80#"},
    {"#Field81#", "#Champ81#"},
    {"#Field82#", "#Champ82#"},
    {"#Field83#", "#Champ83#"},
    {"#Field84#", "#Champ84#"},
    {"#Field85#", "#Champ85#"},
    {"#Field86#", "#Champ86#"},
    {"#Field87#", "#Champ87#"},
    {"#Field88#", "#Champ88#"},
    {"#Field89#", "#Champ89#"},
    {"#Field90#", "#Champ90#"},
    {"#Field91#", "#Champ91#"},
    {"#Field92#", "#Champ92#"},
    {"#Field93#", "#Champ93#"},
    {"#Field94#", "#Champ94#"},
    {"#Field95#", "#Champ95#"},
    {"#Field96#", "#Champ96#"},
    {"#Field97#", "#Champ97#"},
    {"#Field98#", "#Champ98#"},
    {"#Field99#", "#Champ99#"},
    {"#Field100#", "#Champ100#"},
    {"#Login#", "#Identifiant#"},
    {"#Password#", "#Mot de passe#"},
    {"#URL#", "#URL#"},
    {"#Opt-Out URL#", "#URL de d\xE9sinscription#"},
};

// Names of the respondent fields.
const TTextPair RespondentFieldNames[12] = {
    {"Field 1", "Champ 1"},
    {"Field 2", "Champ 2"},
    {"Field 3", "Champ 3"},
    {"Field 4", "Champ 4"},
    {"Field 5", "Champ 5"},
    {"Field 6", "Champ 6"},
    {"Field 7", "Champ 7"},
    {"Field 8", "Champ 8"},
    {"Field 9", "Champ 9"},
    {"Field 10", "Champ 10"},
    {"Login", "Identifiant"},
    {"Password", "Mot de passe"},
};

// Anonymity kinds of campaigns.
const TTextPair AnonymityKinds[3] = {
    {"Nominative", "Nominative"},
    {"Semi-Anonymous", "Semi-anonyme"},
    {"Anonymous", "Anonyme"},
};

// Descriptions of the text comparisons, indexed by TComparisonOperator 0 to 7.
const TTextPair TextComparisons[8] = {
    {"is equal to ...", "est \xE9gal \xE0 ..."},
    {"is not equal to ...", "est diff\xE9rent de ..."},
    {"N.A.", "N.A."},
    {"N.A.", "N.A."},
    {"contains ...", "contient ..."},
    {"does not contain ...", "ne contient pas ..."},
    {"N.A.", "N.A."},
    {"N.A.", "N.A."},
};

// Kinds of campaigns.
const TTextPair CampaignKinds[4] = {
    {"Nominative Campaign", "Campagne nominative"},
    {"Semi-Anonymous Campaign", "Campagne semi-anonyme"},
    {"Anonymous Campaign", "Campagne anonyme"},
    {"Web Form Campaign", "Campagne formulaire web"},
};

// Errors of the quota checks.
const TTextPair QuotaCheckTexts[8] = {
    {"The size limit must be a positive integer", "La taille limite doit \xEAtre un entier positif"},
    {"The quota must associated with at least one campaign.",
     "Le quota doit \xEAtre associ\xE9 \xE0 au moins une campagne."},
    {"At least one criteria must be defined for the quota.",
     "Au moins un crit\xE8re doit \xEAtre d\xE9" "fini pour le quota."},
    {"At least one segment must be defined for the criteria",
     "Au moins un segment doit \xEAtre d\xE9" "fini pour le crit\xE8re"},
    {"Total no. of segments is greater than the limit size",
     "Le nombre total de segments est sup\xE9rieur \xE0 la taille limite"},
    {"Total no. of segments is less than the limit size",
     "Le nombre total de segments est inf\xE9rieur \xE0 la taille limite"},
    {"This campaign is already associated with a different quota",
     "Cette campagne est d\xE9j\xE0 associ\xE9" "e \xE0 un autre quota"},
    {"The variable defined for this criteria does not exist.",
     "La variable d\xE9" "finie pour ce crit\xE8re n'existe pas."},
};

// Month names of the calendar, January first.
const TTextPair MonthNames[12] = {
    {"January", "Janvier"},
    {"February", "F\xE9vrier"},
    {"March", "Mars"},
    {"April", "Avril"},
    {"May", "Mai"},
    {"June", "Juin"},
    {"July", "Juillet"},
    {"August", "Ao\xFBt"},
    {"September", "Septembre"},
    {"October", "Octobre"},
    {"November", "Novembre"},
    {"December", "D\xE9" "cembre"},
};

// Weekday abbreviations of the calendar, Monday first.
const TTextPair WeekdayAbbreviations[7] = {
    {"Mo", "Lu"},
    {"Tu", "Ma"},
    {"We", "Me"},
    {"Th", "Je"},
    {"Fr", "Ve"},
    {"Sa", "Sa"},
    {"Su", "Di"},
};

// The date picker's buttons.
const TTextPair CalendarButtons[2] = {
    {"Today", "Aujourd'hui"},
    {"Close", "Fermer"},
};

// Display names of the linguistic presets (DL 0 to 8).
const TTextPair LinguisticPresets[9] = {
    {"Auto-Select (Software language)", "S\xE9lection automatique (langue du logiciel)"},
    {"Custom Display", "Affichage personnalis\xE9"},
    {"French (France)", "Fran\xE7" "ais (France)"},
    {"English (United States)", "Anglais (\xC9tats-Unis)"},
    {"French (Canada)", "Fran\xE7" "ais (Canada)"},
    {"English (Canada)", "Anglais (Canada)"},
    {"English (United Kingdom)", "Anglais (Royaume-Uni)"},
    {"German (Germany)", "Allemand (Allemagne)"},
    {"Italian (Italy)", "Italien (Italie)"},
};

// Display names of the label languages (LL 0 to 8).
const TTextPair LabelLanguages[9] = {
    {"English", "Anglais"},
    {"English", "Anglais"},
    {"French", "Fran\xE7" "ais"},
    {"English", "Anglais"},
    {"French", "Fran\xE7" "ais"},
    {"English", "Anglais"},
    {"English", "Anglais"},
    {"German", "Allemand"},
    {"Italian", "Italien"},
};

// Display names of the separators (index 0 to 4).
const TTextPair Separators[5] = {
    {"Slash", "Barre oblique"},
    {"Point", "Point"},
    {"Colon", "Deux-points"},
    {"Comma", "Virgule"},
    {"Dash", "Tiret"},
};

// Display names of the date orders (DF 0 to 8).
const TTextPair DateOrders[9] = {
    {"dd/mm/yyyy", "jj/mm/aaaa"},
    {"dd/mm/yy", "jj/mm/aa"},
    {"mm/dd/yyyy", "mm/jj/aaaa"},
    {"mm/dd/yy", "mm/jj/aa"},
    {"yyyy/mm/dd", "aaaa/mm/jj"},
    {"yy/mm/dd", "aa/mm/jj"},
    {"yyyy/dd/mm", "aaaa/jj/mm"},
    {"yy/dd/mm", "aa/jj/mm"},
    {"m/d/yyyy", "m/j/aaaa"},
};

// Display names of the hour formats (HF 0 to 3).
const TTextPair HourFormats[4] = {
    {"hh:mm:ss ap", "hh:mm:ss ap"},
    {"hh:mm:ss", "hh:mm:ss"},
    {"hh:mm ap", "hh:mm ap"},
    {"hh:mm", "hh:mm"},
};

// Display names of the hour clocks (H2F 0 and 1).
const TTextPair HourClocks[2] = {
    {"12 hours", "12 heures"},
    {"24 hours", "24 heures"},
};

// Names of the ISO 639-1 languages, in the order of IsoLanguageCodes.
const TTextPair IsoLanguageNames[186] = {
    {"Afar", "Afar"}, // aa
    {"Abkhazian", "Abkhaze"}, // ab
    {"Avestan", "Avestique"}, // ae
    {"Afrikaans", "Afrikaans"}, // af
    {"Akan", "Akan"}, // ak
    {"Amharic", "Amharique"}, // am
    {"Aragonese", "Aragonais"}, // an
    {"Arabic", "Arabe"}, // ar
    {"Assamese", "Assamais"}, // as
    {"Avaric", "Avar"}, // av
    {"Aymara", "Aymara"}, // ay
    {"Azerbaijani", "Az\xE9ri"}, // az
    {"Bashkir", "Bachkir"}, // ba
    {"Belarusian", "Bi\xE9lorusse"}, // be
    {"Bulgarian", "Bulgare"}, // bg
    {"Bihari", "Bihari"}, // bh
    {"Bislama", "Bichelamar"}, // bi
    {"Bambara", "Bambara"}, // bm
    {"Bengali", "Bengali"}, // bn
    {"Tibetan", "Tib\xE9tain"}, // bo
    {"Breton", "Breton"}, // br
    {"Bosnian", "Bosniaque"}, // bs
    {"Catalan", "Catalan"}, // ca
    {"Chechen", "Tch\xE9tch\xE8ne"}, // ce
    {"Chamorro", "Chamorro"}, // ch
    {"Corsican", "Corse"}, // co
    {"Cree", "Cri"}, // cr
    {"Czech", "Tch\xE8que"}, // cs
    {"Church Slavic", "Slavon d'\xE9glise"}, // cu
    {"Chuvash", "Tchouvache"}, // cv
    {"Welsh", "Gallois"}, // cy
    {"Danish", "Danois"}, // da
    {"German", "Allemand"}, // de
    {"Divehi", "Maldivien"}, // dv
    {"Dzongkha", "Dzongkha"}, // dz
    {"Ewe", "\xC9w\xE9"}, // ee
    {"Greek", "Grec"}, // el
    {"English", "Anglais"}, // en
    {"Esperanto", "Esp\xE9ranto"}, // eo
    {"Spanish", "Espagnol"}, // es
    {"Estonian", "Estonien"}, // et
    {"Basque", "Basque"}, // eu
    {"Persian", "Persan"}, // fa
    {"Fulah", "Peul"}, // ff
    {"Finnish", "Finnois"}, // fi
    {"Fijian", "Fidjien"}, // fj
    {"Faroese", "F\xE9ro\xEF" "en"}, // fo
    {"French", "Fran\xE7" "ais"}, // fr
    {"Western Frisian", "Frison occidental"}, // fy
    {"Irish", "Irlandais"}, // ga
    {"Scottish Gaelic", "Ga\xE9lique \xE9" "cossais"}, // gd
    {"Galician", "Galicien"}, // gl
    {"Guarani", "Guarani"}, // gn
    {"Gujarati", "Goudjarati"}, // gu
    {"Manx", "Mannois"}, // gv
    {"Hausa", "Haoussa"}, // ha
    {"Hebrew", "H\xE9" "breu"}, // he
    {"Hindi", "Hindi"}, // hi
    {"Hiri Motu", "Hiri motu"}, // ho
    {"Croatian", "Croate"}, // hr
    {"Haitian", "Cr\xE9ole ha\xEFtien"}, // ht
    {"Hungarian", "Hongrois"}, // hu
    {"Armenian", "Arm\xE9nien"}, // hy
    {"Herero", "H\xE9r\xE9ro"}, // hz
    {"Interlingua", "Interlingua"}, // ia
    {"Indonesian", "Indon\xE9sien"}, // id
    {"Interlingue", "Interlingue"}, // ie
    {"Igbo", "Igbo"}, // ig
    {"Sichuan Yi", "Yi du Sichuan"}, // ii
    {"Inupiaq", "Inupiaq"}, // ik
    {"Ido", "Ido"}, // io
    {"Icelandic", "Islandais"}, // is
    {"Italian", "Italien"}, // it
    {"Inuktitut", "Inuktitut"}, // iu
    {"Japanese", "Japonais"}, // ja
    {"Javanese", "Javanais"}, // jv
    {"Georgian", "G\xE9orgien"}, // ka
    {"Kongo", "Kikongo"}, // kg
    {"Kikuyu", "Kikuyu"}, // ki
    {"Kwanyama", "Kwanyama"}, // kj
    {"Kazakh", "Kazakh"}, // kk
    {"Kalaallisut", "Groenlandais"}, // kl
    {"Khmer", "Khmer"}, // km
    {"Kannada", "Kannada"}, // kn
    {"Korean", "Cor\xE9" "en"}, // ko
    {"Kanuri", "Kanouri"}, // kr
    {"Kashmiri", "Cachemiri"}, // ks
    {"Kurdish", "Kurde"}, // ku
    {"Komi", "Komi"}, // kv
    {"Cornish", "Cornique"}, // kw
    {"Kirghiz", "Kirghiz"}, // ky
    {"Latin", "Latin"}, // la
    {"Luxembourgish", "Luxembourgeois"}, // lb
    {"Ganda", "Ganda"}, // lg
    {"Limburgish", "Limbourgeois"}, // li
    {"Lingala", "Lingala"}, // ln
    {"Lao", "Lao"}, // lo
    {"Lithuanian", "Lituanien"}, // lt
    {"Luba-Katanga", "Luba-katanga"}, // lu
    {"Latvian", "Letton"}, // lv
    {"Malagasy", "Malgache"}, // mg
    {"Marshallese", "Marshallais"}, // mh
    {"Maori", "Maori"}, // mi
    {"Macedonian", "Mac\xE9" "donien"}, // mk
    {"Malayalam", "Malayalam"}, // ml
    {"Mongolian", "Mongol"}, // mn
    {"Moldavian", "Moldave"}, // mo
    {"Marathi", "Marathi"}, // mr
    {"Malay", "Malais"}, // ms
    {"Maltese", "Maltais"}, // mt
    {"Burmese", "Birman"}, // my
    {"Nauru", "Nauruan"}, // na
    {"Norwegian Bokm\xE5l", "Norv\xE9gien bokm\xE5l"}, // nb
    {"North Ndebele", "Nd\xE9" "b\xE9l\xE9 du Nord"}, // nd
    {"Nepali", "N\xE9palais"}, // ne
    {"Ndonga", "Ndonga"}, // ng
    {"Dutch", "N\xE9" "erlandais"}, // nl
    {"Norwegian Nynorsk", "Norv\xE9gien nynorsk"}, // nn
    {"Norwegian", "Norv\xE9gien"}, // no
    {"South Ndebele", "Nd\xE9" "b\xE9l\xE9 du Sud"}, // nr
    {"Navajo", "Navajo"}, // nv
    {"Chichewa", "Chichewa"}, // ny
    {"Occitan", "Occitan"}, // oc
    {"Ojibwa", "Ojibw\xE9"}, // oj
    {"Oromo", "Oromo"}, // om
    {"Oriya", "Oriya"}, // or
    {"Ossetian", "Oss\xE8te"}, // os
    {"Punjabi", "Pendjabi"}, // pa
    {"Pali", "Pali"}, // pi
    {"Polish", "Polonais"}, // pl
    {"Pashto", "Pachto"}, // ps
    {"Portuguese", "Portugais"}, // pt
    {"Quechua", "Quechua"}, // qu
    {"Raeto-Romance", "Rh\xE9to-roman"}, // rm
    {"Kirundi", "Kirundi"}, // rn
    {"Romanian", "Roumain"}, // ro
    {"Russian", "Russe"}, // ru
    {"Kinyarwanda", "Kinyarwanda"}, // rw
    {"Sanskrit", "Sanskrit"}, // sa
    {"Sardinian", "Sarde"}, // sc
    {"Sindhi", "Sindhi"}, // sd
    {"Northern Sami", "Same du Nord"}, // se
    {"Sango", "Sango"}, // sg
    {"Serbo-Croatian", "Serbo-croate"}, // sh
    {"Sinhalese", "Cingalais"}, // si
    {"Slovak", "Slovaque"}, // sk
    {"Slovenian", "Slov\xE8ne"}, // sl
    {"Samoan", "Samoan"}, // sm
    {"Shona", "Shona"}, // sn
    {"Somali", "Somali"}, // so
    {"Albanian", "Albanais"}, // sq
    {"Serbian", "Serbe"}, // sr
    {"Swati", "Swati"}, // ss
    {"Southern Sotho", "Sotho du Sud"}, // st
    {"Sundanese", "Soundanais"}, // su
    {"Swedish", "Su\xE9" "dois"}, // sv
    {"Swahili", "Swahili"}, // sw
    {"Tamil", "Tamoul"}, // ta
    {"Telugu", "T\xE9lougou"}, // te
    {"Tajik", "Tadjik"}, // tg
    {"Thai", "Tha\xEF"}, // th
    {"Tigrinya", "Tigrigna"}, // ti
    {"Turkmen", "Turkm\xE8ne"}, // tk
    {"Tagalog", "Tagalog"}, // tl
    {"Tswana", "Tswana"}, // tn
    {"Tonga", "Tongien"}, // to
    {"Turkish", "Turc"}, // tr
    {"Tsonga", "Tsonga"}, // ts
    {"Tatar", "Tatar"}, // tt
    {"Twi", "Twi"}, // tw
    {"Tahitian", "Tahitien"}, // ty
    {"Uighur", "Ou\xEFghour"}, // ug
    {"Ukrainian", "Ukrainien"}, // uk
    {"Urdu", "Ourdou"}, // ur
    {"Uzbek", "Ouzbek"}, // uz
    {"Venda", "Venda"}, // ve
    {"Vietnamese", "Vietnamien"}, // vi
    {"Volap\xFCk", "Volap\xFCk"}, // vo
    {"Walloon", "Wallon"}, // wa
    {"Wolof", "Wolof"}, // wo
    {"Xhosa", "Xhosa"}, // xh
    {"Yiddish", "Yiddish"}, // yi
    {"Yoruba", "Yoruba"}, // yo
    {"Zhuang", "Zhuang"}, // za
    {"Chinese", "Chinois"}, // zh
    {"Zulu", "Zoulou"}, // zu
};

// Errors of the e-mail alert checks ("%n%" stands for the alert's name).
const TTextPair EmailAlertCheckTexts[2] = {
    {"E-mail Alert '%n%': The page used to trigger the alert does not exist.",
     "Alerte e-mail '%n%' : la page utilis\xE9" "e pour d\xE9" "clencher l'alerte n'existe pas."},
    {"E-mail Alert '%n%': The question used as recipient of the alert does not exist.",
     "Alerte e-mail '%n%' : la question utilis\xE9" "e comme destinataire de l'alerte n'existe pas."},
};

// The wording of the cross tabs: the name of the question a transposition merges.
const TTextPair CrossTabTexts[1] = {
    {"Transposed", "Transpos\xE9"},
};

// The wording of the analysis filters: the name a report's converted dynamic filter takes after
// the report's name.
const TTextPair AnalysisFilterTexts[1] = {
    {"dynamic filter", "filtre dynamique"},
};

// The titles of an individual answers file's default columns.
const TTextPair IndividualAnswersTitles[2] = {
    {"Contact properties", "Propri\xE9t\xE9s du contact"},
    {"Questions and Variables", "Questions et variables"},
};

// The chart-type gallery (captions of its groups) and the font dialog of the chart editors.
const TTextPair ChartDialogTexts[23] = {
    {"Gallery", "Galerie"},
    {"OK", "OK"},
    {"Cancel", "Annuler"},
    {"Horizontal bars", "Barres horizontales"},
    {"Histograms", "Histogrammes"},
    {"Full bars", "Barres pleines"},
    {"Curves", "Courbes"},
    {"Pies", "Secteurs"},
    {"Radars", "Radars"},
    {"Other", "Autres"},
    {"Font", "Police"},
    {"Font:", "Police :"},
    {"Size:", "Taille :"},
    {"Style:", "Style :"},
    {"Bold", "Gras"},
    {"Italic", "Italique"},
    {"Underline", "Soulign\xE9"},
    {"Strikeout", "Barr\xE9"},
    {"Color:", "Couleur :"},
    {"Preview:", "Aper\xE7u :"},
    {"Automatic", "Automatique"},
    {"Other Colors...", "Autres couleurs..."},
    {"Text Example ", "Exemple de texte "},
};

// The password recovery window (header, caption, buttons, login label) and the outcomes of a
// recovery request (%d stands for the minutes of a lock-out).
const TTextPair PasswordRecoveryTexts[10] = {
    {"Enter your login and we will send you a link to reset your password.",
     "Saisissez votre identifiant et nous vous enverrons un lien pour r\xE9initialiser votre mot de passe."},
    {"Forgot your Password", "Mot de passe oubli\xE9"},
    {"Cancel", "Annuler"},
    {"OK", "OK"},
    {"User login", "Identifiant"},
    {"Password recovery request has been jailed for %d minutes. You have to close the application and retry "
     "when the delay is over.",
     "La demande de r\xE9initialisation du mot de passe est bloqu\xE9" "e pendant %d minutes. Vous devez fermer "
     "l'application et r\xE9" "essayer une fois ce d\xE9lai \xE9" "coul\xE9."},
    {"If your login exists an email containing a reset link will be sent to your email address.",
     "Si votre identifiant existe, un e-mail contenant un lien de r\xE9initialisation sera envoy\xE9 \xE0 "
     "votre adresse e-mail."},
    {"The User Account has no email address. Please contact your administrator.",
     "Le compte utilisateur n'a pas d'adresse e-mail. Veuillez contacter votre administrateur."},
    {"The email address linked to the specified user account is unreachable.",
     "L'adresse e-mail li\xE9" "e au compte utilisateur indiqu\xE9 est injoignable."},
    {"Unknown result", "R\xE9sultat inconnu"},
};

// The password rules in the order lower case, upper case, length, digits, others.
const TTextPair PasswordRequirementTexts[5] = {
    {"At least %s lowercase character(s)", "Au moins %s caract\xE8re(s) minuscule(s)"},
    {"At least %s uppercase character(s)", "Au moins %s caract\xE8re(s) majuscule(s)"},
    {"At least %s character(s) in total", "Au moins %s caract\xE8re(s) au total"},
    {"At least %s digit(s)", "Au moins %s chiffre(s)"},
    {"At least %s special character(s)", "Au moins %s caract\xE8re(s) sp\xE9" "cial(aux)"},
};

// The main window: caption, commands, option entries, themes, status bar and messages (%d
// stands for a number of rows).
const TTextPair MainWindowTexts[39] = {
    {"Zorvex Tessaly", "Zorvex Tessaly"},
    {"Connection", "Connexion"},
    {"&Surveys and Answers", "&Questionnaires et r\xE9ponses"},
    {"&Delete User Data", "&Supprimer les donn\xE9" "es de l'utilisateur"},
    {"Add", "Ajouter"},
    {"Modify", "Modifier"},
    {"Delete", "Supprimer"},
    {"Password Change", "Changement de mot de passe"},
    {"Keyboard selection", "Choix du clavier"},
    {"User Interface Language ... ", "Langue de l'interface ... "},
    {"&Contents", "&Sommaire"},
    {"&About...", "\xC0 &propos..."},
    {"&File", "&Fichier"},
    {"Synchronization", "Synchronisation"},
    {"&Help", "&Aide"},
    {"Options", "Options"},
    {"Appearance", "Apparence"},
    {"Blue", "Bleu"},
    {"Black", "Noir"},
    {"Gray", "Gris"},
    {"Orange", "Orange"},
    {"Pink", "Rose"},
    {"Yellow", "Jaune"},
    {"Green", "Vert"},
    {"element(s)", "\xE9l\xE9ment(s)"},
    {"selected element(s)", "\xE9l\xE9ment(s) s\xE9lectionn\xE9(s)"},
    {"There are answers\r\nto be synchronized", "Des r\xE9ponses sont\r\n\xE0 synchroniser"},
    {"Answer modification is not permitted in this campaign.",
     "La modification des r\xE9ponses n'est pas permise dans cette campagne."},
    {"Delete %d selected items and the corresponding answers?",
     "Supprimer les %d \xE9l\xE9ments s\xE9lectionn\xE9s et les r\xE9ponses correspondantes ?"},
    {"Caution: Answers were not synchronized with the server.\n\rDeleting this account will also delete "
     "unsynchronized answers.\n\rContinue?",
     "Attention : des r\xE9ponses n'ont pas \xE9t\xE9 synchronis\xE9" "es avec le serveur.\n\rSupprimer ce compte "
     "supprimera aussi ces r\xE9ponses.\n\rContinuer ?"},
    {"Deleting user. Continue?", "Suppression de l'utilisateur. Continuer ?"},
    {"The following files cannot be deleted. Copy names and try to delete them manually.",
     "Les fichiers suivants ne peuvent pas \xEAtre supprim\xE9s. Copiez leurs noms et supprimez-les "
     "manuellement."},
    {"The new user interface language will be active the next \r\ntime you start the application.",
     "La nouvelle langue de l'interface sera active au prochain \r\nd\xE9marrage de l'application."},
    {"Some answers are not synched with your mobile.\r\nDo you want to synchronize them with the server before "
     "closing the application?",
     "Des r\xE9ponses ne sont pas synchronis\xE9" "es.\r\nVoulez-vous les synchroniser avec le serveur avant de "
     "fermer l'application ?"},
    {"This application is already open.", "Cette application est d\xE9j\xE0 ouverte."},
    {"A problem occurred during the last Tessaly file backup.\r\nTessaly will open with an older version of "
     "backup files.\r\nWe recommend that you synchronize your account. ",
     "Un probl\xE8me est survenu lors de la derni\xE8re sauvegarde des fichiers de Tessaly.\r\nTessaly "
     "s'ouvrira avec une version plus ancienne des fichiers.\r\nNous vous recommandons de synchroniser votre "
     "compte. "},
    {"A problem occurred the last time your Tessaly files were saved.\r\nTessaly cannot work with these backup "
     "files.\r\nYour previous backup files have been stored in memory. Please reconnect.",
     "Un probl\xE8me est survenu lors du dernier enregistrement de vos fichiers Tessaly.\r\nTessaly ne peut pas "
     "travailler avec ces fichiers.\r\nVos fichiers pr\xE9" "c\xE9" "dents ont \xE9t\xE9 mis de c\xF4t\xE9. "
     "Veuillez vous reconnecter."},
    {"Connection available", "Connexion disponible"},
    {"No connection available", "Pas de connexion disponible"},
};

// The survey window: close button, other-answers panel, its three actions, the columns of the
// contact's statuses, the device label and the device choices.
const TTextPair SurveyWindowTexts[18] = {
    {"Close", "Fermer"},
    {"Other answers from the same contact", "Autres r\xE9ponses du m\xEAme contact"},
    {"&New Answer", "&Nouvelle r\xE9ponse"},
    {"&Edit", "&Modifier"},
    {"&Delete", "&Supprimer"},
    {"First Name Surname", "Pr\xE9nom Nom"},
    {"Is Invited", "Est invit\xE9"},
    {"Invitation Date", "Date d'invitation"},
    {"Has Responded", "A r\xE9pondu"},
    {"Answer Date", "Date de r\xE9ponse"},
    {"Reminders", "Relances"},
    {"To be synchronized", "\xC0 synchroniser"},
    {"Device:", "Appareil :"},
    {"Desktop", "Ordinateur"},
    {"Portrait smartphone", "Smartphone portrait"},
    {"Landscape smartphone", "Smartphone paysage"},
    {"Portrait tablet", "Tablette portrait"},
    {"Landscape tablet", "Tablette paysage"},
};

// Texts looked up by their English wording: the captions of the client's dialogs and small
// windows, the messages of the login dialog, and the names the model gives the objects it makes.
const TTextPair WordedTexts[] = {
    // Buttons and captions several windows share.
    {"OK", "OK"},
    {"Cancel", "Annuler"},
    {"Password", "Mot de passe"},
    {"Password:", "Mot de passe :"},
    {"Login", "Identifiant"},
    // The login dialog.
    {"Connection", "Connexion"},
    {"Enter your login and password to connect",
     "Saisissez votre identifiant et votre mot de passe pour vous connecter"},
    {"User login:", "Identifiant :"},
    {"Authentication:", "Authentification :"},
    {"Forgot your password", "Mot de passe oubli\xE9"},
    {"The \"%s\" authentication method is not available.\r\nA secure HTTPS connection must be used to connect to "
     "the server.\r\nPlease select another authentication method, or contact your administrator.",
     "La m\xE9thode d'authentification \"%s\" n'est pas disponible.\r\nUne connexion HTTPS s\xE9" "curis\xE9" "e est "
     "n\xE9" "cessaire pour se connecter au serveur.\r\nVeuillez choisir une autre m\xE9thode d'authentification ou "
     "contacter votre administrateur."},
    {"Login failed: Shibboleth session cookie not found",
     "\xC9" "chec de la connexion : le cookie de session Shibboleth est introuvable"},
    // The password input dialog.
    {"Input password", "Saisie du mot de passe"},
    {"Confirm", "Confirmation"},
    // The about box.
    {"About", "\xC0 propos"},
    {"Offline survey field client", "Client de terrain pour les enqu\xEAtes hors ligne"},
    {"Answers are kept on this computer until they are synchronised.",
     "Les r\xE9ponses sont conserv\xE9" "es sur cet ordinateur jusqu'\xE0 leur synchronisation."},
    // The keyboard choice.
    {"Keyboard selection", "Choix du clavier"},
    {"Which keyboard do you prefer?\r\nThis setting can be changed at any time via the \"Options\" menu.",
     "Quel clavier pr\xE9" "f\xE9rez-vous ?\r\nCe r\xE9glage peut \xEAtre modifi\xE9 \xE0 tout moment dans le "
     "menu \"Options\"."},
    {"Physical keyboard (standard computer)", "Clavier physique (ordinateur standard)"},
    {"Virtual keyboard (tablet)", "Clavier virtuel (tablette)"},
    // The interface-language choice.
    {"Choose the language of the user interface:", "Choisissez la langue de l'interface :"},
    // The progress window.
    {"Work in progress.", "Traitement en cours."},
    // The server-address prompt.
    {"Zorvex Server URL", "URL du serveur Zorvex"},
    {"Zorvex server URL:", "URL du serveur Zorvex :"},
    {"Signing key:", "Cl\xE9 de signature :"},
    {"Tessaly requires a Zorvex server to connect. Please enter your Zorvex server URL below.\r\n"
     "This URL is specified on the Tessaly download page.",
     "Tessaly a besoin d'un serveur Zorvex pour se connecter. Veuillez saisir ci-dessous l'URL de votre serveur "
     "Zorvex.\r\nCette URL est indiqu\xE9" "e sur la page de t\xE9l\xE9" "chargement de Tessaly."},
    // The respondent selection.
    {"Respondents Selection", "S\xE9lection des r\xE9pondants"},
    // The connection window.
    {"Network Communication", "Communication r\xE9seau"},
    {"Live Update", "Mise \xE0 jour en ligne"},
    {"Downloading...", "T\xE9l\xE9" "chargement..."},
    {"Verifying login and password", "V\xE9rification de l'identifiant et du mot de passe"},
    {"Closing connection", "Fermeture de la connexion"},
    {"Address Book synchronization", "Synchronisation du carnet d'adresses"},
    {"Opening", "Ouverture"},
    {"Saving campaign", "Enregistrement de la campagne"},
    {"Invitation and response synchronization", "Synchronisation des invitations et des r\xE9ponses"},
    {"Loading shared address books", "Chargement des carnets d'adresses partag\xE9s"},
    {"Connecting...", "Connexion..."},
    // (the English wording ends with an ellipsis in UTF-8, the French one in Windows-1252)
    {"Retrieving address book\xE2\x80\xA6", "R\xE9" "cup\xE9ration du carnet d'adresses\x85"},
    {"Retrieval of the dashboard skins", "R\xE9" "cup\xE9ration des habillages des tableaux de bord"},
    // The messages of the account commands.
    {"Error in \"Data Execution Prevention\".\r\nPlease check your configuration and enable Tessaly on your "
     "computer.\r\n",
     "Erreur de la \"pr\xE9vention de l'ex\xE9" "cution des donn\xE9" "es\".\r\nVeuillez v\xE9rifier votre "
     "configuration et autoriser Tessaly sur votre ordinateur.\r\n"},
    {"A network problem has occurred. \r\nYour internet connection may have failed or the server may not be "
     "available. \r\nYou can continue working with the application.\r\nTry to synchronize Tessaly later.",
     "Un probl\xE8me de r\xE9seau est survenu. \r\nVotre connexion Internet est peut-\xEAtre interrompue ou le "
     "serveur indisponible. \r\nVous pouvez continuer \xE0 travailler avec l'application.\r\nEssayez de "
     "synchroniser Tessaly plus tard."},
    {"This account is locked. It might be in use at another workstation.\n\rRetry in a few minutes. If the "
     "problem is not resolved, contact the account manager.",
     "Ce compte est verrouill\xE9. Il est peut-\xEAtre utilis\xE9 sur un autre poste.\n\rR\xE9" "essayez dans "
     "quelques minutes. Si le probl\xE8me persiste, contactez le gestionnaire du compte."},
    {"Invalid login or password", "Identifiant ou mot de passe invalide"},
    {"The server could not be reached to check the login: the exchange was cut or damaged on the way. Please try "
     "again later.",
     "Le serveur n'a pas pu \xEAtre joint pour v\xE9rifier l'identifiant : l'\xE9" "change a \xE9t\xE9 coup\xE9 "
     "ou ab\xEEm\xE9 en chemin. Veuillez r\xE9" "essayer plus tard."},
    {"The files of this account could not be opened, so its answers cannot be sent and its surveys cannot be "
     "synchronised. Choose the account again to open them once the cause is mended.",
     "Les fichiers de ce compte n'ont pas pu \xEAtre ouverts : ses r\xE9ponses ne peuvent pas \xEAtre "
     "envoy\xE9" "es ni ses enqu\xEAtes synchronis\xE9" "es. Choisissez \xE0 nouveau le compte pour les ouvrir "
     "une fois la cause r\xE9solue."},
    {"Logon refused\n\rThis account is not a Collector account.",
     "Connexion refus\xE9" "e\n\rCe compte n'est pas un compte Collecteur."},
    {"Server is not accessible.", "Le serveur n'est pas accessible."},
    {"Data for this account was already loaded by the user.",
     "Les donn\xE9" "es de ce compte ont d\xE9j\xE0 \xE9t\xE9 charg\xE9" "es par l'utilisateur."},
    {"Delete this user to perform this operation.", "Supprimez cet utilisateur pour effectuer cette op\xE9ration."},
    {"Backup files cannot be read. Please restart the application ",
     "Les fichiers de sauvegarde ne peuvent pas \xEAtre lus. Veuillez red\xE9marrer l'application "},
    {"The respondent statuses of these surveys were damaged on this computer. Their previous copy was read where "
     "there was one, and the answers not yet sent are kept. Synchronize the account to send them and to load the "
     "statuses again from the server:",
     "Les statuts des r\xE9pondants de ces enqu\xEAtes \xE9taient endommag\xE9s sur cet ordinateur. Leur copie "
     "pr\xE9" "c\xE9" "dente a \xE9t\xE9 lue lorsqu'elle existait, et les r\xE9ponses non encore envoy\xE9" "es sont "
     "conserv\xE9" "es. Synchronisez le compte pour les envoyer et recharger les statuts depuis le serveur :"},
    {"Due to a software update, your data have to be synchronized. This operation may take a few minutes. If you "
     "don't proceed, the application will close. Do you want to proceed now?",
     "Suite \xE0 une mise \xE0 jour du logiciel, vos donn\xE9" "es doivent \xEAtre synchronis\xE9" "es. Cette "
     "op\xE9ration peut prendre quelques minutes. Si vous ne continuez pas, l'application se fermera. Voulez-vous "
     "continuer maintenant ?"},
    {"Tessaly has loaded a file backup.\r\nYou can now resume your work.\r\nWe recommend that you synchronize "
     "your account.",
     "Tessaly a charg\xE9 une sauvegarde des fichiers.\r\nVous pouvez reprendre votre travail.\r\nNous vous "
     "recommandons de synchroniser votre compte."},
    // The main window's warning before an account that could not be opened is deleted.
    {"The files of this account could not be opened.", "Les fichiers de ce compte n'ont pas pu \xEAtre ouverts."},
    {"They still hold %d change(s) of answers not synchronized with the server.",
     "Ils contiennent encore %d modification(s) de r\xE9ponses non synchronis\xE9" "e(s) avec le serveur."},
    {"%d file(s) of answers not synchronized with the server cannot be read.",
     "%d fichier(s) de r\xE9ponses non synchronis\xE9" "es avec le serveur ne peu(ven)t pas \xEAtre lu(s)."},
    // The messages of the connection window.
    {"Server connection has failed. Try again?", "La connexion au serveur a \xE9" "chou\xE9. R\xE9" "essayer ?"},
    {"No on-screen keyboard could be started: \"%s\" is not installed.\r\nInstall it (the Debian package "
     "onboard), or name the keyboard's command in kivoscope.ini (TouchKeyboard= in the section [Init]).",
     "Aucun clavier \xE0 l'\xE9" "cran n'a pu \xEAtre d\xE9marr\xE9 : \"%s\" n'est pas install\xE9.\r\n"
     "Installez-le (le paquet Debian onboard), ou indiquez la commande du clavier dans kivoscope.ini "
     "(TouchKeyboard= dans la section [Init])."},
    {"Tessaly could not write or read one of its files on this computer:",
     "Tessaly n'a pas pu \xE9" "crire ou lire l'un de ses fichiers sur cet ordinateur :"},
    {"Your account is already open on another workstation.\n\rYou may not connect to the same account from two "
     "workstations simultaneously.",
     "Votre compte est d\xE9j\xE0 ouvert sur un autre poste.\n\rVous ne pouvez pas vous connecter au m\xEAme compte "
     "depuis deux postes \xE0 la fois."},
    {"Your account is locked by the administrator.\n\rContact your system administrator for more information.",
     "Votre compte est verrouill\xE9 par l'administrateur.\n\rContactez votre administrateur syst\xE8me pour plus "
     "d'informations."},
    {"Your account was manually deleted from the system.\n\rContact your system administrator or account manager "
     "for more information.",
     "Votre compte a \xE9t\xE9 supprim\xE9 manuellement du syst\xE8me.\n\rContactez votre administrateur syst\xE8me "
     "ou le gestionnaire du compte pour plus d'informations."},
    {"Your user account has expired.  Please contact the Zorvex administrator.",
     "Votre compte utilisateur a expir\xE9. Veuillez contacter l'administrateur Zorvex."},
    // The client information that could not be read at start.
    {"The list of accounts of this workstation could not be read. The accounts whose files are in the data "
     "folder are listed again; the damaged file was kept as:",
     "La liste des comptes de ce poste n'a pas pu \xEAtre lue. Les comptes dont les fichiers sont dans le dossier "
     "des donn\xE9" "es sont list\xE9s \xE0 nouveau ; le fichier endommag\xE9 a \xE9t\xE9 conserv\xE9 sous le "
     "nom :"},
    // The closing save that failed.
    {"Tessaly could not save its files:", "Tessaly n'a pas pu enregistrer ses fichiers :"},
    {"Cancel keeps Tessaly open: close it again once the disk has free space or the storage is back.\r\nIgnore "
     "closes it now: the answers given since the last save are lost.",
     "Annuler garde Tessaly ouvert : fermez-le \xE0 nouveau une fois de la place lib\xE9r\xE9" "e sur le disque "
     "ou le support rebranch\xE9.\r\nIgnorer le ferme maintenant : les r\xE9ponses saisies depuis le dernier "
     "enregistrement sont perdues."},
    {"Cancel keeps Tessaly open: close it again once the disk has free space or the storage is back.\r\nIgnore "
     "closes it now: the answers are saved, but the changes to the list of accounts and to the settings are lost.",
     "Annuler garde Tessaly ouvert : fermez-le \xE0 nouveau une fois de la place lib\xE9r\xE9" "e sur le disque "
     "ou le support rebranch\xE9.\r\nIgnorer le ferme maintenant : les r\xE9ponses sont enregistr\xE9" "es, "
     "mais les modifications de la liste des comptes et des r\xE9glages sont perdues."},
    // The start of the program.
    {"Tessaly cannot start: its data folder cannot be written.",
     "Tessaly ne peut pas d\xE9marrer : son dossier de donn\xE9" "es n'est pas accessible en \xE9" "criture."},
    {"Tessaly cannot start: its data folder belongs to another user.",
     "Tessaly ne peut pas d\xE9marrer : son dossier de donn\xE9" "es appartient \xE0 un autre utilisateur."},
    {"Tessaly cannot start: other users can write to its data folder.",
     "Tessaly ne peut pas d\xE9marrer : d'autres utilisateurs peuvent \xE9" "crire dans son dossier de "
     "donn\xE9" "es."},
    {"Translations files for this application are not up to date. This application is about to close, please "
     "restart it and then select the language you want.",
     "Les fichiers de traduction de cette application ne sont pas \xE0 jour. L'application va se fermer, veuillez "
     "la red\xE9marrer puis choisir la langue souhait\xE9" "e."},
    // The messages of the live update and of the user guide.
    {"An update has been downloaded.\r\nYou must have administrator rights on your computer to continue.",
     "Une mise \xE0 jour a \xE9t\xE9 t\xE9l\xE9" "charg\xE9" "e.\r\nVous devez avoir les droits d'administrateur sur "
     "votre ordinateur pour continuer."},
    {"Error while performing Live Update :", "Erreur pendant la mise \xE0 jour en ligne :"},
    {"A new version is available, but you do not have administrator rights. Please contact your administrator.",
     "Une nouvelle version est disponible, mais vous n'avez pas les droits d'administrateur. Veuillez contacter "
     "votre administrateur."},
    {"Help file not available. Please contact your administrator.",
     "Le fichier d'aide n'est pas disponible. Veuillez contacter votre administrateur."},
    {"Help file not found", "Fichier d'aide introuvable"},
    {"The live update was not checked: the server is not reached over a secure HTTPS connection.",
     "La mise \xE0 jour en ligne n'a pas \xE9t\xE9 v\xE9rifi\xE9" "e : le serveur n'est pas joint par une connexion "
     "HTTPS s\xE9" "curis\xE9" "e."},
    // The password input dialog's checks.
    {"Passwords do not match.", "Les mots de passe ne correspondent pas."},
    {"Login cannot be null", "L'identifiant ne peut pas \xEAtre vide"},
    {"The password does not meet security requirements.",
     "Le mot de passe ne respecte pas les r\xE8gles de s\xE9" "curit\xE9."},
    {"Ignore password security requirements?", "Ignorer les r\xE8gles de s\xE9" "curit\xE9 du mot de passe ?"},
    // The server-address prompt's messages.
    {"The Zorvex server URL is incorrect.", "L'URL du serveur Zorvex est incorrecte."},
    {"The Zorvex server refused the signing key.\r\nPlease check the signing key of the server.",
     "Le serveur Zorvex a refus\xE9 la cl\xE9 de signature.\r\nVeuillez v\xE9rifier la cl\xE9 de signature du "
     "serveur."},
    {"Please enter the signing key of the Zorvex server.",
     "Veuillez saisir la cl\xE9 de signature du serveur Zorvex."},
    {"Cannot write the configuration file in the Tessaly directory.\r\nPlease check the directory rights.",
     "Impossible d'\xE9" "crire le fichier de configuration dans le dossier de Tessaly.\r\nVeuillez v\xE9rifier "
     "les droits du dossier."},
    // Names of new objects: the no-answer picture of a question, the copy of an analysis group
    // (the copied group's name follows directly).
    {"No answer", "Pas de r\xE9ponse"},
    {"Copy of", "Copie de "},
    // The survey window's printed pages and the documents its pages offer.
    {"Print", "Imprimer"},
    {"Save the document", "Enregistrer le document"},
    {"Document not available", "Document non disponible"},
    // What the survey window says of an answer it refuses where the survey gives no message.
    {"A number is expected.", "Un nombre est attendu."},
    {"The number is outside the allowed range.", "Le nombre est en dehors des valeurs autoris\xE9" "es."},
    {"A date is expected.", "Une date est attendue."},
    {"A date is expected, in the form %s.", "Une date est attendue, au format %s."},
    {"The date is outside the allowed range.", "La date est en dehors de la p\xE9riode autoris\xE9" "e."},
    {"An answer is required.", "Une r\xE9ponse est obligatoire."},
    {"The number of answers chosen is not allowed.", "Le nombre de r\xE9ponses choisies n'est pas autoris\xE9."},
    {"A required field is empty.", "Un champ obligatoire est vide."},
    {"This type of file is not accepted.", "Ce type de fichier n'est pas accept\xE9."},
    {"The file is larger than the limit of %s KB.", "Le fichier d\xE9passe la taille maximale de %s Ko."},
    // ... and of a step it could not keep.
    {"The answers could not be saved: a local file could not be written. They are kept in memory and "
     "the next step saves them.",
     "Les r\xE9ponses n'ont pas pu \xEAtre enregistr\xE9" "es : un fichier local n'a pas pu \xEAtre \xE9" "crit. "
     "Elles sont conserv\xE9" "es en m\xE9moire et l'\xE9tape suivante les enregistrera."},
    // The delete question of the status lists for a single status.
    {"Delete the selected item and the corresponding answers?",
     "Supprimer l'\xE9l\xE9ment s\xE9lectionn\xE9 et les r\xE9ponses correspondantes ?"},
    // The synchronisation's progress.
    {"Retrieving account information", "R\xE9" "cup\xE9ration des informations du compte"},
    {" Mb downloaded out of ", " Mo t\xE9l\xE9" "charg\xE9s sur "},
    {" Mb uploaded out of ", " Mo envoy\xE9s sur "},
    {" Mb", " Mo"},
    // Failures as the user meets them (their own messages go to the log).
    {"The request could not be sent to the server.", "La requ\xEAte n'a pas pu \xEAtre envoy\xE9" "e au serveur."},
    {"The connection to the server was lost.", "La connexion au serveur a \xE9t\xE9 perdue."},
    {"The server answered with an error.", "Le serveur a r\xE9pondu par une erreur."},
    {"The server answered with an error (HTTP %d).", "Le serveur a r\xE9pondu par une erreur (HTTP %d)."},
    {"The server's reply could not be read.", "La r\xE9ponse du serveur n'a pas pu \xEAtre lue."},
    {"A file could not be written.", "Un fichier n'a pas pu \xEAtre \xE9" "crit."},
    {"A file could not be read.", "Un fichier n'a pas pu \xEAtre lu."},
    {"Data could not be read: it is damaged or incomplete.",
     "Des donn\xE9" "es n'ont pas pu \xEAtre lues : elles sont endommag\xE9" "es ou incompl\xE8tes."},
    {"An unexpected error occurred.", "Une erreur inattendue s'est produite."},
    // The steps of the closing save and of the auto-save, in their failure messages.
    {"Saving the client information", "Enregistrement des informations du poste"},
    {"Saving the account %s", "Enregistrement du compte %s"},
    {"Saving the answers of %s", "Enregistrement des r\xE9ponses de %s"},
    {"Committing the local files", "Validation des fichiers locaux"},
};
// WordedTexts takes its size from its initialiser, and std::size can count it only here, where the
// whole array is visible. The count follows by itself when a pair is added or removed. Because
// these pairs are found by their English side, that side is a key as well as a text: changing even
// a space, a line break or a byte of the UTF-8 ellipsis in it means changing the wording that is
// looked up too. The French side can be reworded freely as long as placeholders such as %s and %d
// stay.
const int WordedTextCount = static_cast<int>(std::size(WordedTexts));

// The main thread's starting texts; {nullptr, nullptr} where a text starts empty.
const TTextPair InitialThreadTexts[171] = {
    {"Field ", "Champ "}, // 1
    {"Surname First Name", "Nom Pr\xE9nom"}, // 2
    {"First Name Surname", "Pr\xE9nom Nom"}, // 3
    {"First Name", "Pr\xE9nom"}, // 4
    {"Surname", "Nom"}, // 5
    {"E-mail", "E-mail"}, // 6
    {"Mobile phone", "T\xE9l\xE9phone mobile"}, // 7
    {nullptr, nullptr}, // 8
    {nullptr, nullptr}, // 9
    {nullptr, nullptr}, // 10
    {nullptr, nullptr}, // 11
    {nullptr, nullptr}, // 12
    {nullptr, nullptr}, // 13
    {nullptr, nullptr}, // 14
    {nullptr, nullptr}, // 15
    {nullptr, nullptr}, // 16
    {nullptr, nullptr}, // 17
    {"Login / Access Code", "Identifiant / Code d'acc\xE8s"}, // 18
    {"Password", "Mot de passe"}, // 19
    {"Campaign", "Campagne"}, // 20
    {"Is Invited", "Est invit\xE9"}, // 21
    {"Invitation Date", "Date d'invitation"}, // 22
    {"Has Responded", "A r\xE9pondu"}, // 23
    {"Answer Date", "Date de r\xE9ponse"}, // 24
    {"Reminders", "Relances"}, // 25
    {"Scheduled", "Planifi\xE9"}, // 26
    {"Unknown", "Inconnu"}, // 27
    {"Yes", "Oui"}, // 28
    {"No", "Non"}, // 29
    {"Hard bounce", "Rejet permanent"}, // 30
    {"Soft bounce", "Rejet temporaire"}, // 31
    {"Partially", "Partiellement"}, // 32
    {"Not applicable", "Non applicable"}, // 33
    {"Anonymous", "Anonyme"}, // 34
    {"Numeric value", "Valeur num\xE9rique"}, // 35
    {"Date value", "Valeur date"}, // 36
    {"Quota", "Quota"}, // 37
    {"Out of Quota", "Hors quota"}, // 38
    {"Quotas", "Quotas"}, // 39
    {"Opened", "Ouvert"}, // 40
    {"Opening date", "Date d'ouverture"}, // 41
    {"Opted-out", "D\xE9sinscrit"}, // 42
    {"Invalid e-mail address", "Adresse e-mail invalide"}, // 43
    {"Mobile phone invalid", "T\xE9l\xE9phone mobile invalide"}, // 44
    {"Answer Start Date", "Date de d\xE9" "but de r\xE9ponse"}, // 45
    {nullptr, nullptr}, // 46
    {"Subtotal", "Sous-total"}, // 47
    {nullptr, nullptr}, // 48
    {"Calculated Variables", "Variables calcul\xE9" "es"}, // 49
    {"Compiled Scores/Indicators", "Scores/Indicateurs compil\xE9s"}, // 50
    {"Data Views", "Vues de donn\xE9" "es"}, // 51
    {"Individual records", "Fiches individuelles"}, // 52
    {"Questions", "Questions"}, // 53
    {"Custom Variables", "Variables personnalis\xE9" "es"}, // 54
    {"Interactive tables", "Tableaux interactifs"}, // 55
    {"Network Communication", "Communication r\xE9seau"}, // 56
    {"Survey Migration", "Migration du questionnaire"}, // 57
    {"Analysis Item Update", "Mise \xE0 jour des \xE9l\xE9ments d'analyse"}, // 58
    {"Unique ID", "Identifiant unique"}, // 59
    {"Text value", "Valeur texte"}, // 60
    {"Last reminder date", "Date de derni\xE8re relance"}, // 61
    {"Time taken (min)", "Dur\xE9" "e (min)"}, // 62
    {"Current page name", "Nom de la page en cours"}, // 63
    {nullptr, nullptr}, // 64
    {"Respondent's URL", "URL du r\xE9pondant"}, // 65
    {"Respondent's print URL", "URL d'impression du r\xE9pondant"}, // 66
    {"User Agent", "User Agent"}, // 67
    {nullptr, nullptr}, // 68
    {nullptr, nullptr}, // 69
    {nullptr, nullptr}, // 70
    {"Invalid mobile phone date", "Date de t\xE9l\xE9phone mobile invalide"}, // 71
    {nullptr, nullptr}, // 72
    {nullptr, nullptr}, // 73
    {nullptr, nullptr}, // 74
    {nullptr, nullptr}, // 75
    {"DeviceClass", "Type d'appareil"}, // 76
    {"OS Name", "Nom du syst\xE8me d'exploitation"}, // 77
    {"Agent Name", "Nom du navigateur"}, // 78
    // 79
    {"<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf108;</span>",
     "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf108;</span>"},
    // 80
    {"<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf3fa;</span>",
     "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf3fa;</span>"},
    {"Invitation channel", "Canal d'invitation"}, // 81
    {"Last follow-up channel", "Canal de la derni\xE8re relance"}, // 82
    // 83
    {"<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf3cd;</span>",
     "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf3cd;</span>"},
    {"Other", "Autre"}, // 84
    {nullptr, nullptr}, // 85
    {nullptr, nullptr}, // 86
    {nullptr, nullptr}, // 87
    {nullptr, nullptr}, // 88
    {nullptr, nullptr}, // 89
    {nullptr, nullptr}, // 90
    {"Sending errors", "Erreurs d'envoi"}, // 91
    {nullptr, nullptr}, // 92
    {nullptr, nullptr}, // 93
    {nullptr, nullptr}, // 94
    {nullptr, nullptr}, // 95
    {nullptr, nullptr}, // 96
    {nullptr, nullptr}, // 97
    {nullptr, nullptr}, // 98
    {nullptr, nullptr}, // 99
    {nullptr, nullptr}, // 100
    {nullptr, nullptr}, // 101
    {nullptr, nullptr}, // 102
    {nullptr, nullptr}, // 103
    {nullptr, nullptr}, // 104
    {nullptr, nullptr}, // 105
    {nullptr, nullptr}, // 106
    {nullptr, nullptr}, // 107
    {nullptr, nullptr}, // 108
    {nullptr, nullptr}, // 109
    {nullptr, nullptr}, // 110
    {nullptr, nullptr}, // 111
    {nullptr, nullptr}, // 112
    {nullptr, nullptr}, // 113
    {nullptr, nullptr}, // 114
    // 115
    {"Note: One or more cells have a zero value.\r\n",
     "Remarque : une ou plusieurs cellules ont une valeur nulle.\r\n"},
    // 116
    {"Note: More than 20% of the table cells have a value of less than 5. \r\n",
     "Remarque : plus de 20 % des cellules du tableau ont une valeur inf\xE9rieure \xE0 5. \r\n"},
    // 117
    {"According to Cochran's criterion, this invalidates the results of the test you are performing.\r\n",
     "Selon le crit\xE8re de Cochran, cela invalide les r\xE9sultats du test que vous effectuez.\r\n"},
    // 118
    {"(You can group/hide some answer items so that your Chi-square result is valid)..",
     "(Vous pouvez regrouper/masquer certaines modalit\xE9s de r\xE9ponse pour que votre r\xE9sultat du Khi-deux soit valide).."},
    // 119
    {"Dependence between the two variables is significant:\r\nThe dependence hypothesis is accepted at a threshold of #RISK%.\r\nThe chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La d\xE9pendance entre les deux variables est significative :\r\nL'hypoth\xE8se de d\xE9pendance est accept\xE9" "e au seuil de #RISK%.\r\nLe score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"},
    // 120
    {"Dependence between the two variables is not significant:\r\nThe dependence hypothesis is rejected at a threshold of #RISK%.\r\nThe chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La d\xE9pendance entre les deux variables n'est pas significative :\r\nL'hypoth\xE8se de d\xE9pendance est rejet\xE9" "e au seuil de #RISK%.\r\nLe score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"},
    {nullptr, nullptr}, // 121
    // 122
    {"Pearson residuals make it possible to highlight cells with values that are significantly higher or lower than expected values.\r\n",
     "Les r\xE9sidus de Pearson permettent de mettre en \xE9vidence les cellules dont les valeurs sont significativement sup\xE9rieures ou inf\xE9rieures aux valeurs attendues.\r\n"},
    // 123
    {"A 't' test makes it possible to highlight cells with a mean that is significantly higher or lower than expected values.\r\n",
     "Un test 't' permet de mettre en \xE9vidence les cellules dont la moyenne est significativement sup\xE9rieure ou inf\xE9rieure aux valeurs attendues.\r\n"},
    // 124
    {"Pearson residuals make it possible to highlight cells with values that are significantly higher or lower than expected values.\r\n",
     "Les r\xE9sidus de Pearson permettent de mettre en \xE9vidence les cellules dont les valeurs sont significativement sup\xE9rieures ou inf\xE9rieures aux valeurs attendues.\r\n"},
    // 125
    {"The answer to the \"#QUANTI\" variable is influenced by the answer to the \"#QUALIT\" variable.\r\nThe dependence hypothesis is accepted at the #RISK% threshold.\r\nThe ANOVA score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La r\xE9ponse \xE0 la variable \"#QUANTI\" est influenc\xE9" "e par la r\xE9ponse \xE0 la variable \"#QUALIT\".\r\nL'hypoth\xE8se de d\xE9pendance est accept\xE9" "e au seuil de #RISK%.\r\nLe score de l'ANOVA est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"},
    // 126
    {"The answer to the \"#QUANTI\" variable is not influenced by the answer to the \"#QUALIT\" variable.\r\nThe dependence hypothesis is rejected at the #RISK% threshold.\r\nThe ANOVA score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La r\xE9ponse \xE0 la variable \"#QUANTI\" n'est pas influenc\xE9" "e par la r\xE9ponse \xE0 la variable \"#QUALIT\".\r\nL'hypoth\xE8se de d\xE9pendance est rejet\xE9" "e au seuil de #RISK%.\r\nLe score de l'ANOVA est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"},
    // 127
    {"Dependence between the two variables is significant:\r\nThe dependence hypothesis is accepted at a threshold of #RISK%.\r\nThe correlation coefficient is #SCORE. The relationship between the two variables is #RELATION;\r\nThe probability of committing the alpha error is #ALPHA%.\r\nThe linear regression line is:\r\n",
     "La d\xE9pendance entre les deux variables est significative :\r\nL'hypoth\xE8se de d\xE9pendance est accept\xE9" "e au seuil de #RISK%.\r\nLe coefficient de corr\xE9lation est de #SCORE. La relation entre les deux variables est #RELATION ;\r\nLa probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\nLa droite de r\xE9gression lin\xE9" "aire est :\r\n"},
    // 128
    {"Dependence between the two variables is not significant:\r\nThe dependence hypothesis is rejected at a threshold of #RISK%.\r\nThe correlation coefficient is #SCORE. The relationship between the two variables is #RELATION;\r\nThe probability of committing the alpha error is #ALPHA%.\r\nThe linear regression line is: \r\n",
     "La d\xE9pendance entre les deux variables n'est pas significative :\r\nL'hypoth\xE8se de d\xE9pendance est rejet\xE9" "e au seuil de #RISK%.\r\nLe coefficient de corr\xE9lation est de #SCORE. La relation entre les deux variables est #RELATION ;\r\nLa probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\nLa droite de r\xE9gression lin\xE9" "aire est : \r\n"},
    {"perfect", "parfaite"}, // 129
    {"very strong", "tr\xE8s forte"}, // 130
    {"strong", "forte"}, // 131
    {"average", "moyenne"}, // 132
    {"weak", "faible"}, // 133
    {"null", "nulle"}, // 134
    // 135
    {"The data distribution is not uniform.\r\nIt differs significantly from a uniform distribution at the #RISK% threshold.\r\nThe chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La distribution des donn\xE9" "es n'est pas uniforme.\r\nElle diff\xE8re significativement d'une distribution uniforme au seuil de #RISK%.\r\nLe score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"},
    // 136
    {"Data distribution is uniform.\r\nIt is not significantly different from uniform distribution at the #RISK% threshold.\r\nThe chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La distribution des donn\xE9" "es est uniforme.\r\nElle ne diff\xE8re pas significativement d'une distribution uniforme au seuil de #RISK%.\r\nLe score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"},
    {"Linear regression line", "Droite de r\xE9gression"}, // 137
    {nullptr, nullptr}, // 138
    {nullptr, nullptr}, // 139
    {nullptr, nullptr}, // 140
    {"Semester ", "Semestre "}, // 141
    {"Trimester ", "Trimestre "}, // 142
    {"Week ", "Semaine "}, // 143
    {"Individual record", "Fiche individuelle"}, // 144
    {"Click here", "Cliquez ici"}, // 145
    {nullptr, nullptr}, // 146
    {nullptr, nullptr}, // 147
    {nullptr, nullptr}, // 148
    {nullptr, nullptr}, // 149
    {nullptr, nullptr}, // 150
    {nullptr, nullptr}, // 151
    {nullptr, nullptr}, // 152
    {nullptr, nullptr}, // 153
    {nullptr, nullptr}, // 154
    {nullptr, nullptr}, // 155
    {nullptr, nullptr}, // 156
    {nullptr, nullptr}, // 157
    {nullptr, nullptr}, // 158
    {nullptr, nullptr}, // 159
    {nullptr, nullptr}, // 160
    {nullptr, nullptr}, // 161
    {nullptr, nullptr}, // 162
    {nullptr, nullptr}, // 163
    {nullptr, nullptr}, // 164
    {nullptr, nullptr}, // 165
    {nullptr, nullptr}, // 166
    {nullptr, nullptr}, // 167
    {nullptr, nullptr}, // 168
    {nullptr, nullptr}, // 169
    {nullptr, nullptr}, // 170
    {nullptr, nullptr}, // 171
};

} // namespace resource_data
} // namespace oxbrow
// clang-format on
