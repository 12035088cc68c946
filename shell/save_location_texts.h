// Texts of the save-location question and the take-over dialog, in English and in the
// local language (Shift-JIS).
#pragma once

struct SaveLocationTexts {
  const char* askDocuments;     // first question (Yes: Documents, No: game folder, Cancel: quit)
  const char* createDocuments;  // followed by the folder
  const char* useGameFolder;
  const char* takeOverTitle;
  const char* takeOverHeading;
  const char* noTakeOver;       // Ok with no game chosen
  const char* inheritQuestion;  // after "\"" + name
  const char* documentsUnusable;  // followed by the folder
  const char* pathTooLong;        // followed by the path
};
extern const SaveLocationTexts kSaveLocationTexts;
extern const SaveLocationTexts kSaveLocationTextsLocal;
