// Texts of the save-location question and the take-over dialog (compiled to Shift-JIS).
#include "shell/save_location_texts.h"

// Used whenever g_useLocalLanguage is not 1. The strings fill SaveLocationTexts by position, so
// their order must follow the struct's fields exactly.
const SaveLocationTexts kSaveLocationTexts = {
    "Are you sure to save the save data in the document?\n\nIf you select a document, save data of the game of "
    "the same brand will be able to inherit some settings if it is in the document.",
    "Would you like to create saved data in the document?\n",
    "Would you like to save the game data in the game folder?",
    "Setting take over",
    "Games that can take over settings",
    "Do not you have to take over handover?",
    "\"Would you like to inherit the settings?",
    "The Documents folder cannot be used; the game folder keeps the save data.\n",
    "The folder name is too long.\n",
};

// The set chosen when g_useLocalLanguage is 1, in the same field order. As in the English set, the
// last two texts end in a line break because makeDocumentsFolder appends a path to them.
const SaveLocationTexts kSaveLocationTextsLocal = {
    "セーブデータをドキュメントに保存しますか？\n\nドキュメントを選ぶと、同じブランドのゲームのセーブデータが"
    "ドキュメントにあれば、設定の一部を引き継ぐことができます。",
    "ドキュメントにセーブデータを作成しますか？\n",
    "ゲームフォルダにセーブデータを保存しますか？",
    "設定の引き継ぎ",
    "設定を引き継げるゲーム",
    "設定を引き継がなくてもよろしいですか？",
    "\"の設定を引き継ぎますか？",
    "ドキュメントフォルダを使えないため、ゲームフォルダにセーブデータを保存します。\n",
    "フォルダ名が長すぎます。\n",
};
