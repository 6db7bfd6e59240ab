// The file names of the standard picture sets.
#include "Commun/PictureNames.h"

// clang-format off
namespace oxbrow {

// Buttons and bullets, first generation (folder prefix in each name).
const std::array<const char*, 101> ButtonsAndBullets1Pictures = {
    "BtnNext/next.gif", "BtnNext/next01.gif", "BtnNext/next02.gif", "BtnNext/next03.gif",
    "BtnNext/next04.gif", "BtnNext/next05.gif", "BtnNext/next06.gif", "BtnNext/next07.gif",
    "BtnNext/next08.gif", "BtnNext/next09.gif", "BtnNext/next10.gif", "BtnNext/next11.gif", "BtnOK/ok.gif",
    "BtnOK/ok01.gif", "BtnOK/ok02.gif", "BtnOK/ok03.gif", "BtnOK/ok04.gif", "BtnOK/ok05.gif",
    "BtnOK/ok06.gif", "BtnOK/ok07.gif", "BtnOK/ok08.gif", "BtnOK/ok09.gif", "BtnOK/ok10.gif",
    "BtnOK/ok11.gif", "BtnOK/ok12.gif", "BtnOK/ok13.gif", "BtnOK/ok14.gif", "BtnPrev/prev.gif",
    "BtnPrev/prev01.gif", "BtnPrev/prev02.gif", "BtnPrev/prev03.gif", "BtnPrev/prev04.gif",
    "BtnPrev/prev05.gif", "BtnPrev/prev06.gif", "BtnPrev/prev07.gif", "BtnPrev/prev08.gif",
    "BtnPrev/prev09.gif", "BtnPrev/prev10.gif", "BtnPrev/prev11.gif", "BtnPrint/print.gif",
    "BtnPrint/print01.gif", "BtnPrint/print02.gif", "BtnPrint/print03.gif", "BtnPrint/print04.gif",
    "BtnPrint/print05.gif", "BtnPrint/print06.gif", "BtnPrint/print07.gif", "Bullets/Bullet01.gif",
    "Bullets/Bullet02.gif", "Bullets/Bullet03.gif", "Bullets/Bullet04.gif", "Bullets/Bullet05.gif",
    "Bullets/Bullet06.gif", "Bullets/Bullet07.gif", "Bullets/Bullet08.gif", "Bullets/Bullet09.gif",
    "Bullets/Bullet10.gif", "Bullets/Bullet11.gif", "Bullets/Bullet12.gif", "Bullets/Bullet13.gif",
    "Bullets/Bullet14.gif", "Bullets/Bullet15.gif", "Bullets/Bullet16.gif", "Bullets/Bullet17.gif",
    "Bullets/Bullet18.gif", "Bullets/Bullet19.gif", "Bullets/Bullet20.gif", "Bullets/Bullet21.gif",
    "Bullets/Bullet22.gif", "Bullets/Bullet23.gif", "Bullets/Bullet24.gif", "Bullets/Bullet25.gif",
    "Bullets/Bullet26.gif", "Bullets/Bullet27.gif", "Bullets/Bullet28.gif", "Bullets/Bullet29.gif",
    "Bullets/Bullet30.gif", "Bullets/Bullet31.gif", "Bullets/Bullet32.gif", "Bullets/Bullet33.gif",
    "Bullets/Bullet34.gif", "Bullets/Bullet35.gif", "Bullets/Bullet36.gif", "Bullets/Bullet37.gif",
    "Bullets/Bullet38.gif", "Bullets/Bullet39.gif", "Bullets/Bullet40.gif", "Bullets/Bullet41.jpg",
    "Bullets/Bullet42.jpg", "Bullets/Bullet43.jpg", "Bullets/Bullet44.jpg", "Bullets/Bullet45.jpg",
    "Bullets/Bullet46.jpg", "Bullets/Bullet47.png", "Bullets/Bullet48.png", "Bullets/Bullet49.png",
    "Bullets/Bullet50.png", "Bullets/Bullet51.png", "Bullets/Bullet52.png", "Bullets/Bullet53.png",
    "Bullets/J0115868.GIF",
};

// Buttons and bullets, second generation (folder prefix in each name).
const std::array<const char*, 207> ButtonsAndBullets2Pictures = {
    "BtnNext/signNC1.gif", "BtnNext/signNC10.gif", "BtnNext/signNC2.gif", "BtnNext/signNC3.gif",
    "BtnNext/signNC4.gif", "BtnNext/signNC5.gif", "BtnNext/signNC6.gif", "BtnNext/signNC7.gif",
    "BtnNext/signNC8.gif", "BtnNext/signNC9.gif", "BtnNext/signNR1.gif", "BtnNext/signNR10.gif",
    "BtnNext/signNR2.gif", "BtnNext/signNR3.gif", "BtnNext/signNR4.gif", "BtnNext/signNR5.gif",
    "BtnNext/signNR6.gif", "BtnNext/signNR7.gif", "BtnNext/signNR8.gif", "BtnNext/signNR9.gif",
    "BtnNext/signNS1.gif", "BtnNext/signNS10.gif", "BtnNext/signNS2.gif", "BtnNext/signNS3.gif",
    "BtnNext/signNS4.gif", "BtnNext/signNS5.gif", "BtnNext/signNS6.gif", "BtnNext/signNS7.gif",
    "BtnNext/signNS8.gif", "BtnNext/signNS9.gif", "BtnOK/signOC1.gif", "BtnOK/signOC10.gif",
    "BtnOK/signOC11.gif", "BtnOK/signOC12.gif", "BtnOK/signOC13.gif", "BtnOK/signOC14.gif",
    "BtnOK/signOC15.gif", "BtnOK/signOC16.gif", "BtnOK/signOC17.gif", "BtnOK/signOC18.gif",
    "BtnOK/signOC19.gif", "BtnOK/signOC2.gif", "BtnOK/signOC3.gif", "BtnOK/signOC4.gif", "BtnOK/signOC5.gif",
    "BtnOK/signOC6.gif", "BtnOK/signOC7.gif", "BtnOK/signOC8.gif", "BtnOK/signOC9.gif", "BtnOK/signOR1.gif",
    "BtnOK/signOR10.gif", "BtnOK/signOR11.gif", "BtnOK/signOR12.gif", "BtnOK/signOR13.gif",
    "BtnOK/signOR14.gif", "BtnOK/signOR15.gif", "BtnOK/signOR16.gif", "BtnOK/signOR17.gif",
    "BtnOK/signOR18.gif", "BtnOK/signOR19.gif", "BtnOK/signOR2.gif", "BtnOK/signOR3.gif", "BtnOK/signOR4.gif",
    "BtnOK/signOR5.gif", "BtnOK/signOR6.gif", "BtnOK/signOR7.gif", "BtnOK/signOR8.gif", "BtnOK/signOR9.gif",
    "BtnOK/signOS1.gif", "BtnOK/signOS10.gif", "BtnOK/signOS11.gif", "BtnOK/signOS12.gif",
    "BtnOK/signOS13.gif", "BtnOK/signOS14.gif", "BtnOK/signOS15.gif", "BtnOK/signOS16.gif",
    "BtnOK/signOS17.gif", "BtnOK/signOS18.gif", "BtnOK/signOS19.gif", "BtnOK/signOS2.gif",
    "BtnOK/signOS3.gif", "BtnOK/signOS4.gif", "BtnOK/signOS5.gif", "BtnOK/signOS6.gif", "BtnOK/signOS7.gif",
    "BtnOK/signOS8.gif", "BtnOK/signOS9.gif", "BtnPrev/signPC1.gif", "BtnPrev/signPC10.gif",
    "BtnPrev/signPC2.gif", "BtnPrev/signPC3.gif", "BtnPrev/signPC4.gif", "BtnPrev/signPC5.gif",
    "BtnPrev/signPC6.gif", "BtnPrev/signPC7.gif", "BtnPrev/signPC8.gif", "BtnPrev/signPC9.gif",
    "BtnPrev/signPR1.gif", "BtnPrev/signPR10.gif", "BtnPrev/signPR2.gif", "BtnPrev/signPR3.gif",
    "BtnPrev/signPR4.gif", "BtnPrev/signPR5.gif", "BtnPrev/signPR6.gif", "BtnPrev/signPR7.gif",
    "BtnPrev/signPR8.gif", "BtnPrev/signPR9.gif", "BtnPrev/signPS1.gif", "BtnPrev/signPS10.gif",
    "BtnPrev/signPS2.gif", "BtnPrev/signPS3.gif", "BtnPrev/signPS4.gif", "BtnPrev/signPS5.gif",
    "BtnPrev/signPS6.gif", "BtnPrev/signPS7.gif", "BtnPrev/signPS8.gif", "BtnPrev/signPS9.gif",
    "BtnPrint/print01.gif", "BtnPrint/print02.gif", "BtnPrint/print03.gif", "BtnPrint/print04.gif",
    "BtnPrint/print05.gif", "BtnPrint/print06.gif", "BtnPrint/print07.gif", "BtnPrint/print08.gif",
    "Bullets/Bullet01.gif", "Bullets/Bullet02.gif", "Bullets/Bullet03.gif", "Bullets/Bullet04.gif",
    "Bullets/Bullet05.gif", "Bullets/Bullet06.gif", "Bullets/Bullet07.gif", "Bullets/Bullet08.gif",
    "Bullets/Bullet09.gif", "Bullets/Bullet10.gif", "Bullets/Bullet11.gif", "Bullets/Bullet12.gif",
    "Bullets/Bullet13.gif", "Bullets/Bullet14.gif", "Bullets/Bullet15.gif", "Bullets/Bullet16.gif",
    "Bullets/Bullet17.gif", "Bullets/Bullet18.gif", "Bullets/Bullet19.gif", "Bullets/Bullet20.gif",
    "Bullets/Bullet21.gif", "Bullets/Bullet22.gif", "Bullets/Bullet23.gif", "Bullets/Bullet24.gif",
    "Bullets/Bullet25.gif", "Bullets/Bullet26.gif", "Bullets/Bullet27.gif", "Bullets/Bullet28.gif",
    "Bullets/Bullet29.gif", "Bullets/Bullet30.gif", "Bullets/Bullet31.gif", "Bullets/Bullet32.gif",
    "Bullets/Bullet33.gif", "Bullets/Bullet34.gif", "Bullets/Bullet35.gif", "Bullets/Bullet36.gif",
    "Bullets/Bullet37.gif", "Bullets/Bullet38.gif", "Bullets/Bullet39.gif", "Bullets/Bullet40.gif",
    "Bullets/Bullet41.gif", "Bullets/Bullet42.gif", "Bullets/Bullet43.gif", "Bullets/Bullet44.gif",
    "Bullets/Bullet45.gif", "Bullets/Bullet46.gif", "Bullets/Bullet47.gif", "Bullets/Bullet48.gif",
    "Bullets/Bullet49.gif", "Bullets/Bullet50.gif", "Bullets/Bullet51.gif", "Bullets/Bullet52.gif",
    "Bullets/Bullet53.gif", "Bullets/Bullet54.gif", "Bullets/Bullet55.gif", "Bullets/Bullet56.gif",
    "Bullets/Bullet57.gif", "Bullets/Bullet58.gif", "Bullets/Bullet59.gif", "Bullets/Bullet60.gif",
    "Bullets/Bullet61.jpg", "Bullets/Bullet62.jpg", "Bullets/Bullet63.jpg", "Bullets/Bullet64.jpg",
    "Bullets/Bullet65.jpg", "Bullets/Bullet66.jpg", "Bullets/Bullet67.jpg", "Bullets/Bullet68.jpg",
    "Bullets/Bullet69.jpg", "Bullets/Bullet70.jpg", "Bullets/Bullet71.png", "Bullets/Bullet72.png",
    "Bullets/Bullet73.png", "Bullets/Bullet74.png", "Bullets/Bullet75.png", "Bullets/Bullet76.png",
    "Bullets/Bullet77.png", "Bullets/Bullet78.png", "Bullets/Bullet79.png", "Bullets/Bullet80.png",
    "Bullets/Bullet81.png", "Bullets/J0115868.GIF",
};

// Next buttons.
const std::array<const char*, 35> NextButtonPictures = {
    "rep.ini", "FR_C1_Suivant.gif", "FR_C2_Suivant.gif", "FR_C3_Suivant.gif", "FR_T1_Suivant.gif",
    "FR_T2_Suivant.gif", "FR_T3_Suivant.gif", "FR_T4_Suivant.gif", "FR_T5_Suivant.gif", "FR_T6_Suivant.gif",
    "C1_Next_Sign.gif", "C2_Next_Sign.gif", "C3_Next_Sign.gif", "C4_Next_Sign.gif", "S1_Next_Sign.gif",
    "S10_Next_Sign.gif", "S11_Next_Sign.gif", "S12_Next_Sign.gif", "S2_Next_Sign.gif", "S3_Next_Sign.gif",
    "S4_Next_Sign.gif", "S5_Next_Sign.gif", "S6_Next_Sign.gif", "S7_Next_Sign.gif", "S8_Next_Sign.gif",
    "S9_Next_Sign.gif", "EN_C1_Next.gif", "EN_C2_Next.gif", "EN_C3_Next.gif", "EN_T1_Next.gif",
    "EN_T2_Next.gif", "EN_T3_Next.gif", "EN_T4_Next.gif", "EN_T5_Next.gif", "EN_T6_Next.gif",
};

// Validation and close buttons.
const std::array<const char*, 57> ValidateButtonPictures = {
    "rep.ini", "FR_C1_Fermer.gif", "FR_C1_Valider.gif", "FR_C2_Fermer.gif", "FR_C2_Valider.gif",
    "FR_C3_Fermer.gif", "FR_C3_Valider.gif", "FR_T1_Fermer.gif", "FR_T1_Valider.gif", "FR_T2_Fermer.gif",
    "FR_T2_Valider.gif", "FR_T3_Fermer.gif", "FR_T3_Valider.gif", "FR_T4_Fermer.gif", "FR_T4_Valider.gif",
    "FR_T5_Fermer.gif", "FR_T5_Valider.gif", "FR_T6_Fermer.gif", "FR_T6_Valider.gif", "C1_OK.gif",
    "C2_OK.gif", "C3_OK.gif", "S0_Close_Sign.gif", "S1_Close_Sign.gif", "S10_Close_Sign.gif",
    "S2_Close_Sign.gif", "S3_Close_Sign.gif", "S4_Close_Sign.gif", "S5_Close_Sign.gif", "S6_Close_Sign.gif",
    "S7_Close_Sign.gif", "S8_Close_Sign.gif", "S9_Close_Sign.gif", "T1_OK.gif", "T2_OK.gif", "T3_OK.gif",
    "T4_OK.gif", "T5_OK.gif", "T6_OK.gif", "EN_C1_Close.gif", "EN_C1_Submit.gif", "EN_C2_Close.gif",
    "EN_C2_Submit.gif", "EN_C3_Close.gif", "EN_C3_Submit.gif", "EN_T1_Close.gif", "EN_T1_Submit.gif",
    "EN_T2_Close.gif", "EN_T2_Submit.gif", "EN_T3_Close.gif", "EN_T3_Submit.gif", "EN_T4_Close.gif",
    "EN_T4_Submit.gif", "EN_T5_Close.gif", "EN_T5_Submit.gif", "EN_T6_Close.gif", "EN_T6_Submit.gif",
};

// Previous buttons.
const std::array<const char*, 35> PreviousButtonPictures = {
    "rep.ini", "FR_C1_Precedent.gif", "FR_C2_Precedent.gif", "FR_C3_Precedent.gif", "FR_T1_Precedent.gif",
    "FR_T2_Precedent.gif", "FR_T3_Precedent.gif", "FR_T4_Precedent.gif", "FR_T5_Precedent.gif",
    "FR_T6_Precedent.gif", "C1_Prev_Sign.gif", "C2_Prev_Sign.gif", "C3_Prev_Sign.gif", "C4_Prev_Sign.gif",
    "S1_Prev_Sign.gif", "S10_Prev_Sign.gif", "S11_Prev_Sign.gif", "S12_Prev_Sign.gif", "S2_Prev_Sign.gif",
    "S3_Prev_Sign.gif", "S4_Prev_Sign.gif", "S5_Prev_Sign.gif", "S6_Prev_Sign.gif", "S7_Prev_Sign.gif",
    "S8_Prev_Sign.gif", "S9_Prev_Sign.gif", "EN_C1_Previous.gif", "EN_C2_Previous.gif", "EN_C3_Previous.gif",
    "EN_T1_Previous.gif", "EN_T2_Previous.gif", "EN_T3_Previous.gif", "EN_T4_Previous.gif",
    "EN_T5_Previous.gif", "EN_T6_Previous.gif",
};

// Print buttons.
const std::array<const char*, 40> PrintButtonPictures = {
    "rep.ini", "FR_C1_Imprimer.gif", "FR_C2_Imprimer.gif", "FR_C3_Imprimer.gif", "FR_T1_Imprimer.gif",
    "FR_T2_Imprimer.gif", "FR_T3_Imprimer.gif", "FR_T4_Imprimer.gif", "FR_T5_Imprimer.gif",
    "FR_T6_Imprimer.gif", "BtnPrint01.gif", "BtnPrint02.gif", "BtnPrint03.gif", "BtnPrint04.gif",
    "BtnPrint05.gif", "BtnPrint06.gif", "BtnPrint07.gif", "BtnPrint08.gif", "C1_Print.gif", "C2_Print.gif",
    "C3_Print.gif", "C4_Print.gif", "S10_Print_Sign.gif", "S11_Print_Sign.gif", "S12_Print_Sign.gif",
    "S7_Print_Sign.gif", "S8_Print_Sign.gif", "S9_Print_Sign.gif", "T4_Print_Sign.gif", "T5_Print_Sign.gif",
    "T6_Print_Sign.gif", "EN_C1_Print.gif", "EN_C2_Print.gif", "EN_C3_Print.gif", "EN_T1_Print.gif",
    "EN_T2_Print.gif", "EN_T3_Print.gif", "EN_T4_Print.gif", "EN_T5_Print.gif", "EN_T6_Print.gif",
};

// Start buttons.
const std::array<const char*, 19> StartButtonPictures = {
    "rep.ini", "FR_C1_Participer.gif", "FR_C2_Participer.gif", "FR_C3_Participer.gif", "FR_T1_Participer.gif",
    "FR_T2_Participer.gif", "FR_T3_Participer.gif", "FR_T4_Participer.gif", "FR_T5_Participer.gif",
    "FR_T6_Participer.gif", "EN_C1_Start.gif", "EN_C2_Start.gif", "EN_C3_Start.gif", "EN_T1_Start.gif",
    "EN_T2_Start.gif", "EN_T3_Start.gif", "EN_T4_Start.gif", "EN_T5_Start.gif", "EN_T6_Start.gif",
};

// Bullets.
const std::array<const char*, 38> BulletPictures = {
    "rep.ini", "Bullets014.gif", "Bullets018.gif", "Bullets022.gif", "Bullets026.gif", "Bullets031.gif",
    "Bullets035.gif", "Bullets039.gif", "Bullets043.gif", "Bullets047.gif", "Bullets052.gif",
    "Bullets056.gif", "Bullets060.gif", "Bullets064.gif", "Bullets068.gif", "Bullets072.gif",
    "Bullets076.gif", "Bullets081.gif", "Bullets085.gif", "Bullets089.gif", "Bullets093.gif",
    "Bullets097.gif", "Bullets102.gif", "Bullets106.gif", "Bullets110.gif", "Bullets114.gif",
    "Bullets118.gif", "Bullets122.gif", "Bullets126.gif", "Bullets131.gif", "Bullets135.gif",
    "Bullets139.gif", "Bullets143.gif", "Bullets147.gif", "Bullets152.gif", "Bullets156.gif",
    "Bullets160.gif", "Bullets164.GIF",
};

// Calendars.
const std::array<const char*, 9> CalendarPictures = {
    "rep.ini", "Calendar1.jpg", "Calendar2.gif", "Calendar3.gif", "Calendar4.gif", "Calendar5.gif",
    "S7_Calend.gif", "S8_Calend.gif", "S9_Calend.gif",
};

// Hints.
const std::array<const char*, 25> HintPictures = {
    "rep.ini", "Hints01.jpg", "Hints02.jpg", "Hints03.jpg", "Hints04.jpg", "Hints05.jpg", "Hints06.jpg",
    "Hints07.jpg", "Hints08.jpg", "Hints09.jpg", "Hints10.jpg", "Hints11.jpg", "S7_Hint1.gif", "S7_Hint2.gif",
    "S8_Hint1.gif", "S8_Hint2.gif", "S9_Hint1.gif", "S9_Hint2.gif", "S10_Hint1.gif", "S10_Hint2.gif",
    "S11_Hint1.gif", "S12_Hint1.gif", "S12_Hint2.gif", "S12_Hint3.gif", "S12_Hint4.gif",
};

// Check and radio boxes: three pictures of each kind.
const std::array<const char*, 19> CheckAndRadioPictures = {
    "rep.ini", "mcb1.png", "mcb2.png", "mcb3.png", "mrb1.png", "mrb2.png", "mrb3.png", "ocb1.png", "ocb2.png",
    "ocb3.png", "orb1.png", "orb2.png", "orb3.png", "wcb1.png", "wcb2.png", "wcb3.png", "wrb1.png",
    "wrb2.png", "wrb3.png",
};

// Gauges and rating pictures.
const std::array<const char*, 70> GaugePictures = {
    "rep.ini", "Batterie_0s5.gif", "Batterie_1s5.gif", "Batterie_2s5.gif", "Batterie_3s5.gif",
    "Batterie_4s5.gif", "Batterie_5s5.gif", "Cadran1.gif", "Cadran2.gif", "Cadran3.gif", "Cadran4.gif",
    "Cadran5.gif", "Cadran6.gif", "Cadran7.gif", "Cadran8.gif", "Cadran9.gif", "Etoiles_0s5.gif",
    "Etoiles_1s5.gif", "Etoiles_2s5.gif", "Etoiles_3s5.gif", "Etoiles_4s5.gif", "Etoiles_5s5.gif",
    "Feux1.gif", "Feux2.gif", "Feux3.gif", "PouceDown.gif", "PouceUp.gif", "S10_Mult0.gif", "S10_Mult1.gif",
    "S10_Mult2.gif", "S10_Mult3.gif", "S11_Mult0.gif", "S11_Mult1.gif", "S11_Mult2.gif", "S11_Mult3.gif",
    "S12_Mult0.gif", "S12_Mult1.gif", "S12_Mult2.gif", "S12_Mult3.gif", "S7_Mult0.gif", "S7_Mult1.gif",
    "S7_Mult2.gif", "S7_Mult3.gif", "Smileys_4_1.gif", "Smileys_4_2.gif", "Smileys_4_3.gif",
    "Smileys_4_4.gif", "Smileys_4_5.gif", "Smiley_2_1.gif", "Smiley_2_2.gif", "Smiley_2_3.gif",
    "Smiley_2_4.gif", "Smiley_2_5.gif", "Smiley_2_6.gif", "Thermometre01.gif", "Thermometre02.gif",
    "Thermometre03.gif", "Thermometre04.gif", "Thermometre05.gif", "Thermometre06.gif", "Thermometre07.gif",
    "Thermometre08.gif", "Thermometre09.gif", "Thermometre10.gif", "Thermometre11.gif", "Weather1.gif",
    "Weather2.gif", "Weather3.gif", "Weather4.gif", "Weather5.gif",
};

// Coloured scales.
const std::array<const char*, 40> ColouredScalePictures = {
    "rep.ini", "01Blue1.gif", "01Blue2.gif", "01Blue3.gif", "01Green1.gif", "01Green2.gif", "01Green3.gif",
    "01Red1.gif", "01Red2.gif", "01Red3.gif", "01Yellow1.gif", "01Yellow2.gif", "01Yellow3.gif",
    "02Blue1.gif", "02Blue2.gif", "02Blue3.gif", "02Green1.gif", "02Green2.gif", "02Green3.gif", "02Red1.gif",
    "02Red2.gif", "02Red3.gif", "02Yellow1.gif", "02Yellow2.gif", "02Yellow3.gif", "03Blue1.gif",
    "03Blue2.gif", "03Blue3.gif", "03Green1.gif", "03Green2.gif", "03Green3.gif", "03Red1.gif", "03Red2.gif",
    "03Red3.gif", "04Blue1.gif", "04Blue2.gif", "04Blue3.gif", "04Red1.gif", "04Red2.gif", "04Red3.gif",
};

} // namespace oxbrow
// clang-format on
