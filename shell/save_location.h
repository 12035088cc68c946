// Where a game keeps its user data: the question asked on the first start, the folder
// under the user's Documents, and the dialog that offers another game's settings.
#pragma once
#include <string>

// g_dataFolder = Documents + "\" + maker + "\" + game + "\". 0 (after a report, with
// g_dataFolder left empty) when the Documents folder cannot be written as a code-page
// path or the path and a save folder name would not fit in 255 bytes.
int makeDocumentsFolder(const char* maker, const char* game);
// Asks until the player chooses the Documents folder or the game folder, and writes the
// location file "save.dat" (content "1" or empty). Cancel sets the quit request.
void askSaveLocation(const char* maker, const char* game);
// Lists the games below makerFolder whose save folder (saveFolderName: "save" or
// "saveE") holds a settings file and lets the player pick one. The chosen game's folder
// name, or "" (none offered, declined, or "End", which sets the quit request).
std::string showSettingTakeOver(const char* makerFolder, const char* saveFolderName);

// The user's Documents folder as a host path: XDG_DOCUMENTS_DIR, else $HOME/Documents.
std::string documentsFolderHostPath();
