// The per-thread texts in French, German, Italian and English (Windows-1252 text; accented
// letters as \x escapes). Texts 166 to 171 go into HTML pages as they are, character
// references included.
#include "Commun/ThreadTextTables.h"

// clang-format off
namespace oxbrow::thread_text_data {

// {English, French, German, Italian}
const TTextRow Texts[171] = {
    // Texts 1 to 91: wide texts.
    {"Field ", "Champ ", "Feld ", "Campo "}, // 1
    {"Surname First Name", "Nom Pr\xE9nom", "Nachname Vorname", "Cognome Nome"}, // 2
    {"First Name Surname", "Pr\xE9nom Nom", "Vorname Nachname", "Nome Cognome"}, // 3
    {"First Name", "Pr\xE9nom", "Vorname", "Nome"}, // 4
    {"Surname", "Nom", "Nachname", "Cognome"}, // 5
    {"e-mail", "e-mail", "E-Mail", "e-mail"}, // 6
    {"Mobile phone", "T\xE9l\xE9phone mobile", "Mobiltelefon", "Cellulare"}, // 7
    {"Field 1", "Champ 1", "Feld 1", "Campo 1"}, // 8
    {"Field 2", "Champ 2", "Feld 2", "Campo 2"}, // 9
    {"Field 3", "Champ 3", "Feld 3", "Campo 3"}, // 10
    {"Field 4", "Champ 4", "Feld 4", "Campo 4"}, // 11
    {"Field 5", "Champ 5", "Feld 5", "Campo 5"}, // 12
    {"Field 6", "Champ 6", "Feld 6", "Campo 6"}, // 13
    {"Field 7", "Champ 7", "Feld 7", "Campo 7"}, // 14
    {"Field 8", "Champ 8", "Feld 8", "Campo 8"}, // 15
    {"Field 9", "Champ 9", "Feld 9", "Campo 9"}, // 16
    {"Field 10", "Champ 10", "Feld 10", "Campo 10"}, // 17
    // 18
    {"Login / Access code",
     "Identifiant / Code d'acc\xE8s",
     "Login / Zugangscode",
     "Login / Codice di accesso"},
    {"Password", "Mot de passe", "Passwort", "Password"}, // 19
    {"Campaign", "Campagne", "Kampagne", "Campagna"}, // 20
    {"Is invited", "Est invit\xE9", "Ist eingeladen", "\xC8 invitato"}, // 21
    {"Invitation date", "Date d'invitation", "Einladungsdatum", "Data di invito"}, // 22
    {"Has answered", "A r\xE9pondu", "Hat geantwortet", "Ha risposto"}, // 23
    {"Answer date", "Date de r\xE9ponse", "Antwortdatum", "Data di risposta"}, // 24
    {"Reminders", "Relances", "Erinnerungen", "Solleciti"}, // 25
    {"Scheduled", "Planifi\xE9", "Geplant", "Pianificato"}, // 26
    {"Unknown", "Inconnu", "Unbekannt", "Sconosciuto"}, // 27
    {"Yes", "Oui", "Ja", "S\xEC"}, // 28
    {"No", "Non", "Nein", "No"}, // 29
    {"Hard bounce", "Rejet permanent", "Hard Bounce", "Hard bounce"}, // 30
    {"Soft bounce", "Rejet temporaire", "Soft Bounce", "Soft bounce"}, // 31
    {"Partially", "Partiellement", "Teilweise", "Parzialmente"}, // 32
    {"Not applicable", "Non applicable", "Nicht zutreffend", "Non applicabile"}, // 33
    {"Anonymous", "Anonyme", "Anonym", "Anonimo"}, // 34
    {"Numeric value", "Valeur num\xE9rique", "Numerischer Wert", "Valore numerico"}, // 35
    {"Date value", "Valeur date", "Datumswert", "Valore data"}, // 36
    {"Quota", "Quota", "Quote", "Quota"}, // 37
    {"Outside of Quota", "Hors quota", "Au\xDF" "erhalb der Quote", "Fuori quota"}, // 38
    {"Quotas", "Quotas", "Quoten", "Quote"}, // 39
    {"Opened", "Ouvert", "Ge\xF6" "ffnet", "Aperto"}, // 40
    {"Opening date", "Date d'ouverture", "\xD6" "ffnungsdatum", "Data di apertura"}, // 41
    {"Opted-out", "D\xE9sinscrit", "Abgemeldet", "Disiscritto"}, // 42
    // 43
    {"Invalid e-mail address",
     "Adresse e-mail invalide",
     "Ung\xFCltige E-Mail-Adresse",
     "Indirizzo e-mail non valido"},
    // 44
    {"Mobile phone invalid",
     "T\xE9l\xE9phone mobile invalide",
     "Mobiltelefon ung\xFCltig",
     "Cellulare non valido"},
    // 45
    {"Answer Start Date",
     "Date de d\xE9" "but de r\xE9ponse",
     "Startdatum der Antwort",
     "Data di inizio risposta"},
    {"No Answers", "Sans r\xE9ponse", "Keine Antwort", "Nessuna risposta"}, // 46
    {"Subtotal", "Sous-total", "Zwischensumme", "Subtotale"}, // 47
    {"Total", "Total", "Gesamt", "Totale"}, // 48
    // 49
    {"Calculated variables",
     "Variables calcul\xE9" "es",
     "Berechnete Variablen",
     "Variabili calcolate"},
    // 50
    {"Compiled Scores/Indicators",
     "Scores/Indicateurs compil\xE9s",
     "Kompilierte Scores/Indikatoren",
     "Punteggi/Indicatori compilati"},
    {"Data Views", "Vues de donn\xE9" "es", "Datenansichten", "Viste dati"}, // 51
    {"Individual record", "Fiche individuelle", "Einzeldatensatz", "Scheda individuale"}, // 52
    {"Questions", "Questions", "Fragen", "Domande"}, // 53
    // 54
    {"Custom Variables",
     "Variables personnalis\xE9" "es",
     "Benutzerdefinierte Variablen",
     "Variabili personalizzate"},
    {"Interactive tables", "Tableaux interactifs", "Interaktive Tabellen", "Tabelle interattive"}, // 55
    // 56
    {"Network communication",
     "Communication r\xE9seau",
     "Netzwerkkommunikation",
     "Comunicazione di rete"},
    // 57
    {"Survey Migration",
     "Migration du questionnaire",
     "Migration der Umfrage",
     "Migrazione del questionario"},
    {nullptr, nullptr, nullptr, nullptr}, // 58: set by no fill
    {"Unique ID", "Identifiant unique", "Eindeutige ID", "ID univoco"}, // 59
    {"Text value", "Valeur texte", "Textwert", "Valore testo"}, // 60
    // 61
    {"Last reminder date",
     "Date de derni\xE8re relance",
     "Datum der letzten Erinnerung",
     "Data dell'ultimo sollecito"},
    {"Time taken (min)", "Dur\xE9" "e (min)", "Dauer (Min.)", "Tempo impiegato (min)"}, // 62
    // 63
    {"Current page name",
     "Nom de la page en cours",
     "Name der aktuellen Seite",
     "Nome della pagina corrente"},
    {"Survey finished", "Questionnaire termin\xE9", "Umfrage beendet", "Questionario terminato"}, // 64
    {"Respondent's URL", "URL du r\xE9pondant", "URL des Befragten", "URL del rispondente"}, // 65
    // 66
    {"Respondent's print URL",
     "URL d'impression du r\xE9pondant",
     "Druck-URL des Befragten",
     "URL di stampa del rispondente"},
    {"User Agent", "User Agent", "User Agent", "User Agent"}, // 67
    {"Opted-Out date", "Date de d\xE9sinscription", "Abmeldedatum", "Data di disiscrizione"}, // 68
    // 69
    {"Invalid e-mail address date",
     "Date d'adresse e-mail invalide",
     "Datum der ung\xFCltigen E-Mail-Adresse",
     "Data dell'indirizzo e-mail non valido"},
    {"Insertion date", "Date d'insertion", "Einf\xFCgedatum", "Data di inserimento"}, // 70
    // 71
    {"Mobile phone date invalid",
     "Date de t\xE9l\xE9phone mobile invalide",
     "Datum des ung\xFCltigen Mobiltelefons",
     "Data del cellulare non valido"},
    // 72
    {"Personal data expiry date",
     "Date d'expiration des donn\xE9" "es personnelles",
     "Ablaufdatum der personenbezogenen Daten",
     "Data di scadenza dei dati personali"},
    {"Bounce Description", "Description du rejet", "Bounce-Beschreibung", "Descrizione del bounce"}, // 73
    {"Bounce Reason", "Motif du rejet", "Bounce-Grund", "Motivo del bounce"}, // 74
    // 75
    {"Personal data removal date",
     "Date de suppression des donn\xE9" "es personnelles",
     "L\xF6schdatum der personenbezogenen Daten",
     "Data di cancellazione dei dati personali"},
    {"Device class", "Type d'appareil", "Ger\xE4teklasse", "Tipo di dispositivo"}, // 76
    // 77
    {"Operating system name",
     "Nom du syst\xE8me d'exploitation",
     "Name des Betriebssystems",
     "Nome del sistema operativo"},
    {"Browser name", "Nom du navigateur", "Name des Browsers", "Nome del browser"}, // 78
    {"Desktop", "Ordinateur", "Desktop", "Desktop"}, // 79
    {"Tablet", "Tablette", "Tablet", "Tablet"}, // 80
    {"Invitation channel", "Canal d'invitation", "Einladungskanal", "Canale di invito"}, // 81
    // 82
    {"Last follow-up channel",
     "Canal de la derni\xE8re relance",
     "Kanal der letzten Erinnerung",
     "Canale dell'ultimo sollecito"},
    {"Phone", "T\xE9l\xE9phone", "Telefon", "Telefono"}, // 83
    {"Other", "Autre", "Andere", "Altro"}, // 84
    {"Hard bounce", "Rejet permanent", "Hard Bounce", "Hard bounce"}, // 85
    {"Soft bounce", "Rejet temporaire", "Soft Bounce", "Soft bounce"}, // 86
    {"No", "Non", "Nein", "No"}, // 87
    {"Bounce Status", "Statut de rejet", "Bounce-Status", "Stato del bounce"}, // 88
    {"Email", "E-mail", "E-Mail", "E-mail"}, // 89
    {"SMS", "SMS", "SMS", "SMS"}, // 90
    {"Sending errors", "Erreurs d'envoi", "Sendefehler", "Errori di invio"}, // 91
    // Texts 92 to 114: 8-bit texts.
    {"From (included)", "Du (inclus)", "Von (einschlie\xDFlich)", "Dal (incluso)"}, // 92
    {"To (excluded)", "Au (exclu)", "Bis (ausschlie\xDFlich)", "Al (escluso)"}, // 93
    {"From ", "Du ", "Von ", "Dal "}, // 94
    {"To ", "Au ", "Bis ", "Al "}, // 95
    // 96
    {"Select/Unselect All",
     "Tout s\xE9lectionner/d\xE9s\xE9lectionner",
     "Alle ausw\xE4hlen/abw\xE4hlen",
     "Seleziona/Deseleziona tutto"},
    {"No answers", "Sans r\xE9ponse", "Keine Antworten", "Nessuna risposta"}, // 97
    {"Answers", "R\xE9ponses", "Antworten", "Risposte"}, // 98
    {"Labels", "Libell\xE9s", "Beschriftungen", "Etichette"}, // 99
    {"Number of answers", "Nombre de r\xE9ponses", "Anzahl der Antworten", "Numero di risposte"}, // 100
    // 101
    {"Number of answers to the question",
     "Nombre de r\xE9ponses \xE0 la question",
     "Anzahl der Antworten auf die Frage",
     "Numero di risposte alla domanda"},
    {"Percentages", "Pourcentages", "Prozents\xE4tze", "Percentuali"}, // 102
    {"Sum", "Somme", "Summe", "Somma"}, // 103
    {"Mean", "Moyenne", "Mittelwert", "Media"}, // 104
    {"Median", "M\xE9" "diane", "Median", "Mediana"}, // 105
    {"Standard deviation", "\xC9" "cart type", "Standardabweichung", "Deviazione standard"}, // 106
    {"Variance", "Variance", "Varianz", "Varianza"}, // 107
    {"Total", "Total", "Gesamt", "Totale"}, // 108
    {"Total", "Total", "Gesamt", "Totale"}, // 109
    {"Adjusted", "Ajust\xE9", "Bereinigt", "Corretto"}, // 110
    // 111
    {"Calculated Variables Type",
     "Type des variables calcul\xE9" "es",
     "Typ der berechneten Variablen",
     "Tipo delle variabili calcolate"},
    {"Numeric", "Num\xE9rique", "Numerisch", "Numerico"}, // 112
    {"Text", "Texte", "Text", "Testo"}, // 113
    // 114
    {"Custom Variables",
     "Variables personnalis\xE9" "es",
     "Benutzerdefinierte Variablen",
     "Variabili personalizzate"},
    // Texts 115 to 139: wide texts.
    // 115
    {"Note: One or more cells have a zero value.\r\n",
     "Remarque : une ou plusieurs cellules ont une valeur nulle.\r\n",
     "Hinweis: Eine oder mehrere Zellen haben den Wert null.\r\n",
     "Nota: una o pi\xF9 celle hanno valore zero.\r\n"},
    // 116
    {"Note: More than 20% of the table cells have a value of less than 5. \r\n",
     "Remarque : plus de 20 % des cellules du tableau ont une valeur inf\xE9rieure \xE0 5. \r\n",
     "Hinweis: Mehr als 20 % der Tabellenzellen haben einen Wert kleiner als 5. \r\n",
     "Nota: pi\xF9 del 20% delle celle della tabella ha un valore inferiore a 5. \r\n"},
    // 117
    {"According to Cochran's criterion, this invalidates the results of the test you are performing.\r\n",
     "Selon le crit\xE8re de Cochran, cela invalide les r\xE9sultats du test que vous effectuez.\r\n",
     "Nach dem Cochran-Kriterium macht dies die Ergebnisse des durchgef\xFChrten Tests ung\xFCltig.\r\n",
     "Secondo il criterio di Cochran, ci\xF2 invalida i risultati del test in corso.\r\n"},
    // 118
    {"(You can group/hide some answer items so that your Chi-square result is valid)..",
     "(Vous pouvez regrouper/masquer certaines modalit\xE9s de r\xE9ponse pour que votre r\xE9sultat du Khi-deux soit valide)..",
     "(Sie k\xF6nnen einige Antwortoptionen gruppieren/ausblenden, damit Ihr Chi-Quadrat-Ergebnis g\xFCltig ist)..",
     "(\xC8 possibile raggruppare/nascondere alcune risposte affinch\xE9 il risultato del Chi-quadrato sia valido).."},
    // 119
    {"Dependence between the two variables is significant:\r\n"
     "The dependence hypothesis is accepted at a threshold of #RISK%.\r\n"
     "The chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La d\xE9pendance entre les deux variables est significative :\r\n"
     "L'hypoth\xE8se de d\xE9pendance est accept\xE9" "e au seuil de #RISK%.\r\n"
     "Le score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n",
     "Die Abh\xE4ngigkeit zwischen den beiden Variablen ist signifikant:\r\n"
     "Die Abh\xE4ngigkeitshypothese wird bei einem Schwellenwert von #RISK% angenommen.\r\n"
     "Der Chi-Quadrat-Wert betr\xE4gt #SCORE bei #DDL Freiheitsgraden. Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n",
     "La dipendenza tra le due variabili \xE8 significativa:\r\n"
     "L'ipotesi di dipendenza \xE8 accettata alla soglia del #RISK%.\r\n"
     "Il valore del Chi-quadrato \xE8 #SCORE per #DDL gradi di libert\xE0. La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"},
    // 120
    {"Dependence between the two variables is not significant:\r\n"
     "The dependence hypothesis is rejected at a threshold of #RISK%.\r\n"
     "The chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La d\xE9pendance entre les deux variables n'est pas significative :\r\n"
     "L'hypoth\xE8se de d\xE9pendance est rejet\xE9" "e au seuil de #RISK%.\r\n"
     "Le score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n",
     "Die Abh\xE4ngigkeit zwischen den beiden Variablen ist nicht signifikant:\r\n"
     "Die Abh\xE4ngigkeitshypothese wird bei einem Schwellenwert von #RISK% verworfen.\r\n"
     "Der Chi-Quadrat-Wert betr\xE4gt #SCORE bei #DDL Freiheitsgraden. Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n",
     "La dipendenza tra le due variabili non \xE8 significativa:\r\n"
     "L'ipotesi di dipendenza \xE8 rifiutata alla soglia del #RISK%.\r\n"
     "Il valore del Chi-quadrato \xE8 #SCORE per #DDL gradi di libert\xE0. La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"},
    // 121
    {"Confidence interval",
     "Intervalle de confiance",
     "Konfidenzintervall",
     "Intervallo di confidenza"},
    // 122
    {"Pearson residuals make it possible to highlight cells with values that are significantly higher or lower than expected values.\r\n",
     "Les r\xE9sidus de Pearson permettent de mettre en \xE9vidence les cellules dont les valeurs sont significativement sup\xE9rieures ou inf\xE9rieures aux valeurs attendues.\r\n",
     "Pearson-Residuen heben Zellen hervor, deren Werte signifikant h\xF6her oder niedriger als die erwarteten Werte sind.\r\n",
     "I residui di Pearson permettono di evidenziare le celle con valori significativamente superiori o inferiori ai valori attesi.\r\n"},
    // 123
    {"A 't' test makes it possible to highlight cells with a mean that is significantly higher or lower than expected values.\r\n",
     "Un test 't' permet de mettre en \xE9vidence les cellules dont la moyenne est significativement sup\xE9rieure ou inf\xE9rieure aux valeurs attendues.\r\n",
     "Ein 't'-Test hebt Zellen hervor, deren Mittelwert signifikant h\xF6her oder niedriger als die erwarteten Werte ist.\r\n",
     "Un test 't' permette di evidenziare le celle con una media significativamente superiore o inferiore ai valori attesi.\r\n"},
    // 124
    {"Pearson residuals make it possible to highlight cells with values that are significantly higher or lower than expected values.\r\n",
     "Les r\xE9sidus de Pearson permettent de mettre en \xE9vidence les cellules dont les valeurs sont significativement sup\xE9rieures ou inf\xE9rieures aux valeurs attendues.\r\n",
     "Pearson-Residuen heben Zellen hervor, deren Werte signifikant h\xF6her oder niedriger als die erwarteten Werte sind.\r\n",
     "I residui di Pearson permettono di evidenziare le celle con valori significativamente superiori o inferiori ai valori attesi.\r\n"},
    // 125
    {"The answer to the \"#QUANTI\" variable is influenced by the answer to the \"#QUALIT\" variable.\r\n"
     "The dependence hypothesis is accepted at the #RISK% threshold.\r\n"
     "The ANOVA score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La r\xE9ponse \xE0 la variable \"#QUANTI\" est influenc\xE9" "e par la r\xE9ponse \xE0 la variable \"#QUALIT\".\r\n"
     "L'hypoth\xE8se de d\xE9pendance est accept\xE9" "e au seuil de #RISK%.\r\n"
     "Le score de l'ANOVA est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n",
     "Die Antwort auf die Variable \"#QUANTI\" wird durch die Antwort auf die Variable \"#QUALIT\" beeinflusst.\r\n"
     "Die Abh\xE4ngigkeitshypothese wird beim Schwellenwert von #RISK% angenommen.\r\n"
     "Der ANOVA-Wert betr\xE4gt #SCORE bei #DDL Freiheitsgraden. Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n",
     "La risposta alla variabile \"#QUANTI\" \xE8 influenzata dalla risposta alla variabile \"#QUALIT\".\r\n"
     "L'ipotesi di dipendenza \xE8 accettata alla soglia del #RISK%.\r\n"
     "Il valore dell'ANOVA \xE8 #SCORE per #DDL gradi di libert\xE0. La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"},
    // 126
    {"The answer to the \"#QUANTI\" variable is not influenced by the answer to the \"#QUALIT\" variable.\r\n"
     "The dependence hypothesis is rejected at the #RISK% threshold.\r\n"
     "The ANOVA score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La r\xE9ponse \xE0 la variable \"#QUANTI\" n'est pas influenc\xE9" "e par la r\xE9ponse \xE0 la variable \"#QUALIT\".\r\n"
     "L'hypoth\xE8se de d\xE9pendance est rejet\xE9" "e au seuil de #RISK%.\r\n"
     "Le score de l'ANOVA est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n",
     "Die Antwort auf die Variable \"#QUANTI\" wird nicht durch die Antwort auf die Variable \"#QUALIT\" beeinflusst.\r\n"
     "Die Abh\xE4ngigkeitshypothese wird beim Schwellenwert von #RISK% verworfen.\r\n"
     "Der ANOVA-Wert betr\xE4gt #SCORE bei #DDL Freiheitsgraden. Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n",
     "La risposta alla variabile \"#QUANTI\" non \xE8 influenzata dalla risposta alla variabile \"#QUALIT\".\r\n"
     "L'ipotesi di dipendenza \xE8 rifiutata alla soglia del #RISK%.\r\n"
     "Il valore dell'ANOVA \xE8 #SCORE per #DDL gradi di libert\xE0. La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"},
    // 127
    {"Dependence between the two variables is significant:\r\n"
     "The dependence hypothesis is accepted at a threshold of #RISK%.\r\n"
     "The correlation coefficient is #SCORE. The relationship between the two variables is #RELATION;\r\n"
     "The probability of committing the alpha error is #ALPHA%.\r\n"
     "The linear regression line is:\r\n",
     "La d\xE9pendance entre les deux variables est significative :\r\n"
     "L'hypoth\xE8se de d\xE9pendance est accept\xE9" "e au seuil de #RISK%.\r\n"
     "Le coefficient de corr\xE9lation est de #SCORE. La relation entre les deux variables est #RELATION ;\r\n"
     "La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"
     "La droite de r\xE9gression lin\xE9" "aire est :\r\n",
     "Die Abh\xE4ngigkeit zwischen den beiden Variablen ist signifikant:\r\n"
     "Die Abh\xE4ngigkeitshypothese wird bei einem Schwellenwert von #RISK% angenommen.\r\n"
     "Der Korrelationskoeffizient betr\xE4gt #SCORE. Der Zusammenhang zwischen den beiden Variablen ist #RELATION;\r\n"
     "Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n"
     "Die lineare Regressionsgerade lautet:\r\n",
     "La dipendenza tra le due variabili \xE8 significativa:\r\n"
     "L'ipotesi di dipendenza \xE8 accettata alla soglia del #RISK%.\r\n"
     "Il coefficiente di correlazione \xE8 #SCORE. La relazione tra le due variabili \xE8 #RELATION;\r\n"
     "La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"
     "La retta di regressione lineare \xE8:\r\n"},
    // 128
    {"Dependence between the two variables is not significant:\r\n"
     "The dependence hypothesis is rejected at a threshold of #RISK%.\r\n"
     "The correlation coefficient is #SCORE. The relationship between the two variables is #RELATION;\r\n"
     "The probability of committing the alpha error is #ALPHA%.\r\n"
     "The linear regression line is: \r\n",
     "La d\xE9pendance entre les deux variables n'est pas significative :\r\n"
     "L'hypoth\xE8se de d\xE9pendance est rejet\xE9" "e au seuil de #RISK%.\r\n"
     "Le coefficient de corr\xE9lation est de #SCORE. La relation entre les deux variables est #RELATION ;\r\n"
     "La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n"
     "La droite de r\xE9gression lin\xE9" "aire est : \r\n",
     "Die Abh\xE4ngigkeit zwischen den beiden Variablen ist nicht signifikant:\r\n"
     "Die Abh\xE4ngigkeitshypothese wird bei einem Schwellenwert von #RISK% verworfen.\r\n"
     "Der Korrelationskoeffizient betr\xE4gt #SCORE. Der Zusammenhang zwischen den beiden Variablen ist #RELATION;\r\n"
     "Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n"
     "Die lineare Regressionsgerade lautet: \r\n",
     "La dipendenza tra le due variabili non \xE8 significativa:\r\n"
     "L'ipotesi di dipendenza \xE8 rifiutata alla soglia del #RISK%.\r\n"
     "Il coefficiente di correlazione \xE8 #SCORE. La relazione tra le due variabili \xE8 #RELATION;\r\n"
     "La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"
     "La retta di regressione lineare \xE8: \r\n"},
    {"perfect", "parfaite", "perfekt", "perfetta"}, // 129
    {"very strong", "tr\xE8s forte", "sehr stark", "molto forte"}, // 130
    {"strong", "forte", "stark", "forte"}, // 131
    {"average", "moyenne", "mittel", "media"}, // 132
    {"weak", "faible", "schwach", "debole"}, // 133
    {"null", "nulle", "null", "nulla"}, // 134
    // 135
    {"The data distribution is not uniform.\r\n"
     "It differs significantly from a uniform distribution at the #RISK% threshold.\r\n"
     "The chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La distribution des donn\xE9" "es n'est pas uniforme.\r\n"
     "Elle diff\xE8re significativement d'une distribution uniforme au seuil de #RISK%.\r\n"
     "Le score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n",
     "Die Datenverteilung ist nicht gleichm\xE4\xDFig.\r\n"
     "Sie weicht beim Schwellenwert von #RISK% signifikant von einer Gleichverteilung ab.\r\n"
     "Der Chi-Quadrat-Wert betr\xE4gt #SCORE bei #DDL Freiheitsgraden. Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n",
     "La distribuzione dei dati non \xE8 uniforme.\r\n"
     "Si discosta significativamente da una distribuzione uniforme alla soglia del #RISK%.\r\n"
     "Il valore del Chi-quadrato \xE8 #SCORE per #DDL gradi di libert\xE0. La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"},
    // 136
    {"Data distribution is uniform.\r\n"
     "It is not significantly different from uniform distribution at the #RISK% threshold.\r\n"
     "The chi-square score is #SCORE for a degree of freedom of #DDL. The probability of committing the alpha error is #ALPHA%.\r\n",
     "La distribution des donn\xE9" "es est uniforme.\r\n"
     "Elle ne diff\xE8re pas significativement d'une distribution uniforme au seuil de #RISK%.\r\n"
     "Le score du Khi-deux est de #SCORE pour un degr\xE9 de libert\xE9 de #DDL. La probabilit\xE9 de commettre l'erreur alpha est de #ALPHA%.\r\n",
     "Die Datenverteilung ist gleichm\xE4\xDFig.\r\n"
     "Sie weicht beim Schwellenwert von #RISK% nicht signifikant von einer Gleichverteilung ab.\r\n"
     "Der Chi-Quadrat-Wert betr\xE4gt #SCORE bei #DDL Freiheitsgraden. Die Wahrscheinlichkeit, einen Alpha-Fehler zu begehen, betr\xE4gt #ALPHA%.\r\n",
     "La distribuzione dei dati \xE8 uniforme.\r\n"
     "Non si discosta significativamente da una distribuzione uniforme alla soglia del #RISK%.\r\n"
     "Il valore del Chi-quadrato \xE8 #SCORE per #DDL gradi di libert\xE0. La probabilit\xE0 di commettere l'errore alfa \xE8 del #ALPHA%.\r\n"},
    // 137
    {"Linear regression line",
     "Droite de r\xE9gression",
     "Lineare Regressionslinie",
     "Linea di regressione lineare"},
    {"lower", "inf\xE9rieur", "niedriger", "inferiore"}, // 138
    {"higher", "sup\xE9rieur", "h\xF6her", "superiore"}, // 139
    // Texts 140 to 171: 8-bit texts; 140 to 150 are the report texts.
    // 140
    {"Powered by Zorvex - https://www.zorvex.com",
     "G\xE9n\xE9r\xE9 par Zorvex - https://www.zorvex.com",
     "Auf der Grundlage Zorvex - https://www.zorvex.com",
     "Powered by Zorvex - https://www.zorvex.com"},
    {"Semester ", "Semestre ", "Semester ", "Semestre "}, // 141
    {"Trimester ", "Trimestre ", "Quartal ", "Trimestre "}, // 142
    {"Week ", "Semaine ", "Woche ", "Settimana "}, // 143
    {"Individual record", "Fiche individuelle", "Einzeldatensatz", "Scheda individuale"}, // 144
    {"Click here", "Cliquez ici", "Hier klicken", "Clicca qui"}, // 145
    {"Title", "Titre", "Titel", "Titolo"}, // 146
    {"File", "Fichier", "Datei", "File"}, // 147
    {"Reset", "R\xE9initialiser", "Zur\xFC" "cksetzen", "Reimposta"}, // 148
    {"Filter", "Filtre", "Filter", "Filtro"}, // 149
    {"LogOut", "D\xE9" "connexion", "Abmelden", "Esci"}, // 150
    // 151
    {"Invalid authentication",
     "Authentification invalide",
     "Ung\xFCltige Authentifizierung",
     "Autenticazione non valida"},
    // 152
    {"Enter your IDs",
     "Saisissez vos identifiants",
     "Geben Sie Ihre Zugangsdaten ein",
     "Inserisci le tue credenziali"},
    {"Login", "Identifiant", "Benutzername", "Nome utente"}, // 153
    {"Password", "Mot de passe", "Passwort", "Password"}, // 154
    {"Login", "Connexion", "Anmelden", "Accedi"}, // 155
    // 156
    {"Number of answers: ",
     "Nombre de r\xE9ponses : ",
     "Anzahl der Antworten: ",
     "Numero di risposte: "},
    // 157
    {"Population: #POPSIZE#",
     "Population: #POPSIZE#",
     "Population: #POPSIZE#",
     "Popolazione: #POPSIZE#"},
    // 158
    {"This question has been deleted from the survey.",
     "Cette question a \xE9t\xE9 supprim\xE9" "e du questionnaire.",
     "Diese Frage wurde aus der Umfrage gel\xF6scht.",
     "Questa domanda \xE8 stata eliminata dal questionario."},
    {"Forgot your Password", "Mot de passe oubli\xE9", "Passwort vergessen", "Password dimenticata"}, // 159
    {"Initialized", "Initialis\xE9", "Initialisiert", "Inizializzato"}, // 160
    {"Not Initialized", "Non initialis\xE9", "Nicht initialisiert", "Non inizializzato"}, // 161
    // 162
    {"To display the data please reduce the number of responses by using analysis filters",
     "Pour afficher les donn\xE9" "es, veuillez r\xE9" "duire le nombre de r\xE9ponses \xE0 l'aide des filtres d'analyse",
     "Um die Daten anzuzeigen, reduzieren Sie bitte die Anzahl der Antworten mit Analysefiltern",
     "Per visualizzare i dati, ridurre il numero di risposte utilizzando i filtri di analisi"},
    // 163
    {"The calculation was manually stopped by the user",
     "Le calcul a \xE9t\xE9 interrompu manuellement par l'utilisateur",
     "Die Berechnung wurde vom Benutzer manuell abgebrochen",
     "Il calcolo \xE8 stato interrotto manualmente dall'utente"},
    // 164
    {"An unknown error occurred during processing. Please contact support if this error reoccurs",
     "Une erreur inconnue s'est produite pendant le traitement. Veuillez contacter le support si cette erreur se reproduit",
     "Bei der Verarbeitung ist ein unbekannter Fehler aufgetreten. Bitte wenden Sie sich an den Support, wenn dieser Fehler erneut auftritt",
     "Si \xE8 verificato un errore sconosciuto durante l'elaborazione. Contattare l'assistenza se l'errore si ripresenta"},
    {"Overview", "Vue globale", "Globale Sichte", "Vista globale"}, // 165
    {"Previous Page", "Page Pr&eacute;c&eacute;dente", "Vorherige Seite", "Pagina precedente"}, // 166
    {"Next Page", "Page Suivante", "N&auml;chste Seite", "Pagina successiva"}, // 167
    // 168
    {"Close and Save Answers",
     "Valider le formulaire",
     "Schliessen und Antworten speichern",
     "Chiudi e salva le riposte"},
    {"Print Questionnaire", "Imprimer le formulaire ", "Fragebogen drucken", "Stampa il questionario"}, // 169
    {"Goto Page", "Aller vers page", "Go to page", "Go to page"}, // 170
    {"Download", "T&eacute;l&eacute;chargement", "Herunterladen", "Download"}, // 171
};

// Rows run from January to December, so month number m is found at index m - 1: March, month 3, is
// MonthNames[2]. The columns are in the same language order as in Texts, and the names are
// capitalised in each language. "D\xE9" "cembre" is split because "c" is a hex digit and would be
// read into the escape; "F\xE9vrier" needs no split because "v" is not one. The row count is fixed
// at 12, and unlike OperatorLabels this table has no null rows, so a row removed without changing
// the count would leave an empty one at the end.
const TTextRow MonthNames[12] = {
    {"January", "Janvier", "Januar", "Gennaio"},
    {"February", "F\xE9vrier", "Februar", "Febbraio"},
    {"March", "Mars", "M\xE4rz", "Marzo"},
    {"April", "Avril", "April", "Aprile"},
    {"May", "Mai", "Mai", "Maggio"},
    {"June", "Juin", "Juni", "Giugno"},
    {"July", "Juillet", "Juli", "Luglio"},
    {"August", "Ao\xFBt", "August", "Agosto"},
    {"September", "Septembre", "September", "Settembre"},
    {"October", "Octobre", "Oktober", "Ottobre"},
    {"November", "Novembre", "November", "Novembre"},
    {"December", "D\xE9" "cembre", "Dezember", "Dicembre"},
};

// Labels 8 to 13 are HTML character references, the same in every language.
const TTextRow OperatorLabels[26] = {
    {"equal", "\xE9gal", "gleich", "uguale"}, // 0 coEqual
    {"different", "diff\xE9rent", "ungleich", "diverso"}, // 1 coDifferent
    {nullptr, nullptr, nullptr, nullptr}, // 2 GreaterThan
    {nullptr, nullptr, nullptr, nullptr}, // 3 LesserThan
    {"contain", "contient", "enth\xE4lt", "contiene"}, // 4 coContain
    {"not contain", "ne contient pas", "enth\xE4lt nicht", "non contiene"}, // 5 coDoesNotContain
    {nullptr, nullptr, nullptr, nullptr}, // 6 coContainAnyText
    {nullptr, nullptr, nullptr, nullptr}, // 7 coDoesNotContainAnyText
    {"&lt;", "&lt;", "&lt;", "&lt;"}, // 8 coLesserThanNum
    {"&le;", "&le;", "&le;", "&le;"}, // 9 coLesserOrEqualThanNum
    {"&gt;", "&gt;", "&gt;", "&gt;"}, // 10 coGreaterThanNum
    {"&ge;", "&ge;", "&ge;", "&ge;"}, // 11 coGreaterOrEqualThanNum
    {"=", "=", "=", "="}, // 12 coEqualNum
    {"&ne;", "&ne;", "&ne;", "&ne;"}, // 13 coDifferentNum
    {nullptr, nullptr, nullptr, nullptr}, // 14 coContainAnyNum
    {nullptr, nullptr, nullptr, nullptr}, // 15 coDoesNotContainAnyNum
    {nullptr, nullptr, nullptr, nullptr}, // 16 coEqualVisitorABField
    {nullptr, nullptr, nullptr, nullptr}, // 17 coDifferentVisitorABField
    {nullptr, nullptr, nullptr, nullptr}, // 18 coContainVisitorABField
    {nullptr, nullptr, nullptr, nullptr}, // 19 coDoesNotContainVisitorABField
    {"is contained in", "est contenu dans", "ist enthalten in", "\xE8 contenuto in"}, // 20 coContainedIN
    {nullptr, nullptr, nullptr, nullptr}, // 21 coContainedINVisitorABField
    {"is not contained in", "n'est pas contenu dans", "ist nicht enthalten in", "non \xE8 contenuto in"}, // 22 coNOTContainedIN
    {nullptr, nullptr, nullptr, nullptr}, // 23 coNOTContainedINVisitorABField
    {nullptr, nullptr, nullptr, nullptr}, // 24 coFakeBetweenNumIN
    {nullptr, nullptr, nullptr, nullptr}, // 25 coFakeBetweenNumEX
};

// Rows go from the longest period to the shortest: year, semester, quarter, month, week. Nothing
// in a row names its period, so the position is the key, and reordering the rows would change the
// meaning of an index. The words are singular and lower case in each language and have no blank at
// the end, unlike texts 141 to 143, which are capitalised and end in a blank; the two sets are not
// interchangeable. "ann\xE9" "e" is split because "e" is a hex digit and would otherwise become
// part of the escape.
const TTextRow PeriodNames[5] = {
    {"year", "ann\xE9" "e", "jahr", "anno"},
    {"semester", "semestre", "semester", "semestre"},
    {"quarter", "trimestre", "trimester", "trimestre"},
    {"month", "mois", "monat", "mese"},
    {"week", "semaine", "woche", "settimana"},
};

} // namespace oxbrow::thread_text_data
// clang-format on
