// The engine commands of every subsystem, in registration order. This list sits above all
// subsystems because it names bodies from each of them; the built-in commands of the own
// script language are listed in script/host/builtin_commands.cpp.
//
// Adding a command:
//   1. Write its body, `void cmd_<name>(void* vm)`, in its family's file in the subsystem
//      that defines it (for example shell/input_wait_commands.cpp) and declare it in that
//      family's header, which the subsystem's public header (shell/shell.h ...) includes.
//   2. Replace the command's comment line below with one entry, keeping the order:
//        command<cmd_print>("print"),            body; Lua returns 0 values, Squirrel 1
//        command<cmd_confirm>("confirm", 1, 1),  body; Lua and Squirrel return 1 value
//        ownScriptCommand<cmd_getTag>("getTag"), body without Lua / Squirrel entry
//        customCommand("x", handleX, cmd_x, 1, 1), body with a hand-written own-script entry
//   The number after a command's name is the subsystem that defines it.
// Lines still commented out are commands not built yet; the line loop reports them as
// unknown commands. The order is the registration order (a later name wins a clash,
// and the Lua and Squirrel hosts create their globals in this order).
#include "app/startup.h"
#include "graphics/graphics.h"
#include "images/images.h"
#include "persist/persist.h"
#include "runtime/runtime.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/text.h"

namespace {

// Engine commands: own-script entries here, Lua and Squirrel globals by their hosts.
constexpr CommandEntry kEngineCommands[] = {
    // getTag (6)
    // getTagLog (6)
    // getMessStr (6)
    // n (6)
    // i (6)
    command<cmd_setMessCreate>("setMessCreate"),
    command<cmd_setMessLine>("setMessLine"),
    command<cmd_setMessIndent>("setMessIndent"),
    command<cmd_setMessXY>("setMessXY"),
    // setMessSXY (6)
    command<cmd_setMessWH>("setMessWH"),
    // setMessLog (6)
    command<cmd_setMessSpeed>("setMessSpeed"),
    command<cmd_getMessSpeed>("getMessSpeed", 1, 1),
    // getMessLast (6)
    command<cmd_setAutoWait>("setAutoWait"),
    command<cmd_getAutoWait>("getAutoWait", 1, 1),
    // formatMess (6)
    // clearMess (6)
    // clearMess2 (6)
    // resetMess (6)
    // setReCode (3)
    command<cmd_addFontFile>("addFontFile"),
    command<cmd_setFontFileDefault>("setFontFileDefault"),
    command<cmd_getFontFileDefault>("getFontFileDefault", 1, 1),
    command<cmd_setFontStyleDefault>("setFontStyleDefault"),
    command<cmd_getFontStyleDefault>("getFontStyleDefault", 1, 1),
    command<cmd_setFontFile>("setFontFile"),
    command<cmd_getFontFile>("getFontFile", 1, 1),
    command<cmd_setFontStyle>("setFontStyle"),
    command<cmd_getFontStyle>("getFontStyle", 1, 1),
    command<cmd_setFontColor>("setFontColor"),
    command<cmd_setFontColor2>("setFontColor2"),
    command<cmd_setFontColor3>("setFontColor3"),
    command<cmd_getFontListNum>("getFontListNum", 1, 1),
    command<cmd_getFontListStr>("getFontListStr", 1, 1),
    // preMessGosub (6)
    // sufMessGosub (2)
    // setMessStr (6)
    // formatMessDraw (6)
    // setMessDraw (6)
    // endMessDraw (6)
    command<cmd_getAlreadyReadFlag>("getAlreadyReadFlag", 2, 1),
    command<cmd_getAlreadyRead>("getAlreadyRead", 1, 1),
    // getPage (6)
    // setWindowVisible (3)
    // getWindowVisible (6)
    command<cmd_setAuto>("setAuto"),
    command<cmd_setSkip>("setSkip"),
    command<cmd_fileJump>("fileJump"),
    command<cmd_setJump>("setJump"),
    command<cmd_stopMode>("stopMode"),
    command<cmd_getMode>("getMode", 1, 1),
    command<cmd_getSkip>("getSkip", 1, 1),
    // setLog (6)
    // getLog (6)
    // getLogLine (6)
    // getSaveLog (6)
    command<cmd_setSaveFlag>("setSaveFlag"),
    // setTagLog (6)
    // getImgLog (6)
    // getLogCount (6)
    command<cmd_getGameName>("getGameName", 1, 1),
    // setWindowText (3)
    command<cmd_getScreenRate>("getScreenRate", 1, 1),
    command<cmd_getScreenWidth>("getScreenWidth", 1, 1),
    command<cmd_getScreenHeight>("getScreenHeight", 1, 1),
    command<cmd_setWallPaper>("setWallPaper"),
    command<cmd_getWallPaper>("getWallPaper", 1, 1),
    command<cmd_setCursor>("setCursor"),
    command<cmd_getCursor>("getCursor", 1, 1),
    command<cmd_setConfirmDialog>("setConfirmDialog"),
    command<cmd_getConfirmDialog>("getConfirmDialog", 1, 1),
    command<cmd_setMultiSample>("setMultiSample"),
    command<cmd_getMultiSample>("getMultiSample", 1, 1),
    command<cmd_setFullScreen>("setFullScreen"),
    command<cmd_getFullScreen>("getFullScreen", 1, 1),
    command<cmd_setScreenAspect>("setScreenAspect"),
    command<cmd_getScreenAspect>("getScreenAspect", 1, 1),
    command<cmd_getScreenAspect2>("getScreenAspect2", 1, 1),
    command<cmd_setEffectSkip>("setEffectSkip"),
    command<cmd_getEffectSkip>("getEffectSkip", 1, 1),
    command<cmd_setEffectCancel>("setEffectCancel"),
    command<cmd_getEffectCancel>("getEffectCancel", 1, 1),
    command<cmd_setPointWait>("setPointWait"),
    command<cmd_getPointWait>("getPointWait", 1, 1),
    // setWindowAlpha (3)
    command<cmd_getWindowAlpha>("getWindowAlpha", 1, 1),
    command<cmd_setMessageClick>("setMessageClick"),
    command<cmd_getMessageClick>("getMessageClick", 1, 1),
    command<cmd_setMessageFade>("setMessageFade"),
    command<cmd_getMessageFade>("getMessageFade", 1, 1),
    command<cmd_setAlreadyReadSkip>("setAlreadyReadSkip"),
    command<cmd_getAlreadyReadSkip>("getAlreadyReadSkip", 1, 1),
    command<cmd_setAlreadyReadAutoSkip>("setAlreadyReadAutoSkip"),
    command<cmd_getAlreadyReadAutoSkip>("getAlreadyReadAutoSkip", 1, 1),
    command<cmd_setAlreadyReadMoment>("setAlreadyReadMoment"),
    command<cmd_getAlreadyReadMoment>("getAlreadyReadMoment", 1, 1),
    command<cmd_setSelectAutoMode>("setSelectAutoMode"),
    command<cmd_getSelectAutoMode>("getSelectAutoMode", 1, 1),
    command<cmd_setSelectSkipMode>("setSelectSkipMode"),
    command<cmd_getSelectSkipMode>("getSelectSkipMode", 1, 1),
    command<cmd_setMasterVolume>("setMasterVolume"),
    command<cmd_getMasterVolume>("getMasterVolume", 1, 1),
    command<cmd_setMasterMute>("setMasterMute"),
    command<cmd_getMasterMute>("getMasterMute", 1, 1),
    command<cmd_setBgmVolume>("setBgmVolume"),
    command<cmd_getBgmVolume>("getBgmVolume", 1, 1),
    command<cmd_setBgmMute>("setBgmMute"),
    command<cmd_getBgmMute>("getBgmMute", 1, 1),
    command<cmd_setSeVolume>("setSeVolume"),
    command<cmd_getSeVolume>("getSeVolume", 1, 1),
    command<cmd_setSeMute>("setSeMute"),
    command<cmd_getSeMute>("getSeMute", 1, 1),
    command<cmd_setSysSeVolume>("setSysSeVolume"),
    command<cmd_getSysSeVolume>("getSysSeVolume", 1, 1),
    command<cmd_setSysSeMute>("setSysSeMute"),
    command<cmd_getSysSeMute>("getSysSeMute", 1, 1),
    command<cmd_setVoVolume>("setVoVolume"),
    command<cmd_getVoVolume>("getVoVolume", 1, 1),
    command<cmd_setVoMute>("setVoMute"),
    command<cmd_getVoMute>("getVoMute", 1, 1),
    command<cmd_setSysVoVolume>("setSysVoVolume"),
    command<cmd_getSysVoVolume>("getSysVoVolume", 1, 1),
    command<cmd_setSysVoMute>("setSysVoMute"),
    command<cmd_getSysVoMute>("getSysVoMute", 1, 1),
    command<cmd_setVoiceCancel>("setVoiceCancel"),
    command<cmd_getVoiceCancel>("getVoiceCancel", 1, 1),
    command<cmd_setVoiceWait>("setVoiceWait"),
    command<cmd_getVoiceWait>("getVoiceWait", 1, 1),
    command<cmd_setBgmVolDown>("setBgmVolDown"),
    command<cmd_getBgmVolDown>("getBgmVolDown", 1, 1),
    command<cmd_setSeVolDown>("setSeVolDown"),
    command<cmd_getSeVolDown>("getSeVolDown", 1, 1),
    command<cmd_setBgmMinMax>("setBgmMinMax"),
    command<cmd_saveSetting>("saveSetting"),
    command<cmd_saveAlready>("saveAlready"),
    command<cmd_makeSave>("makeSave"),
    command<cmd_clearSave>("clearSave"),
    command<cmd_pushSave>("pushSave"),
    command<cmd_saveSave>("saveSave"),
    command<cmd_loadSave>("loadSave"),
    command<cmd_popSave>("popSave"),
    command<cmd_setSaveText>("setSaveText"),
    command<cmd_getSaveText>("getSaveText", 1, 1),
    command<cmd_loadSaveText>("loadSaveText", 1, 1),
    command<cmd_existSave>("existSave", 1, 1),
    command<cmd_deleteSave>("deleteSave", 1, 1),
    command<cmd_getSaveTime>("getSaveTime", 1, 1),
    command<cmd_getSaveNew>("getSaveNew", 1, 1),
    command<cmd_setSaveProtect>("setSaveProtect"),
    command<cmd_getSaveProtect>("getSaveProtect", 1, 1),
    command<cmd_setScreenShot>("setScreenShot"),
    command<cmd_saveScreenShot>("saveScreenShot"),
    command<cmd_getCurrentDirectory>("getCurrentDirectory", 1, 1),
    command<cmd_getExecutableDirectory>("getExecutableDirectory", 1, 1),
    command<cmd_loadSetting>("loadSetting"),
    command<cmd_loadInitialization>("loadInitialization"),
    command<cmd_getEditorName>("getEditorName"),
    command<cmd_getEditorPath>("getEditorPath"),
    command<cmd_screen>("screen"),
    command<cmd_isNetworkAlive>("isNetworkAlive", 1, 1),
    command<cmd_fileDownload>("fileDownload", 1, 1),
    command<cmd_shellExecute>("shellExecute", 1, 1),
    command<cmd_setClipboard>("setClipboard"),
    // findText (3)
    command<cmd_setCursorPos>("setCursorPos"),
    command<cmd_getCursorPos>("getCursorPos", 2, 1),
    command<cmd_getPushKey>("getPushKey", 1, 1),
    command<cmd_getStartTime>("getStartTime", 1, 1),
    command<cmd_getTotalTime>("getTotalTime", 1, 1),
    command<cmd_getTimer>("getTimer", 1, 1),
    command<cmd_timeGetTime>("timeGetTime", 1, 1),
    command<cmd_sleep>("sleep"),
    command<cmd_cacheClear>("cacheClear"),
    // lookahead_set (4)
    // lookahead_stop (4)
    // lookahead (4)
    // lookahead2 (4)
    command<cmd_fresh>("fresh"),
    command<cmd_draw>("draw"),
    command<cmd_draw2>("draw2"),
    command<cmd_draw3>("draw3"),
    command<cmd_effect>("effect"),
    command<cmd_existStretch>("existStretch", 1, 1),
    command<cmd_setBtn>("setBtn"),
    command<cmd_setBtnRect>("setBtnRect"),
    command<cmd_getBtn>("getBtn", 1, 1),
    command<cmd_setBtnTool>("setBtnTool"),
    command<cmd_eraseBtn>("eraseBtn"),
    command<cmd_clearBtn>("clearBtn"),
    command<cmd_getBtnNow>("getBtnNow", 1, 1),
    command<cmd_setBtnNow>("setBtnNow"),
    command<cmd_eventWait>("eventWait", 3, 1),
    command<cmd_eventWaitPT>("eventWaitPT", 3, 1),
    command<cmd_eventWaitDD>("eventWaitDD", 4, 1),
    command<cmd_eventWaitPD>("eventWaitPD", 4, 1),
    command<cmd_setPosition>("setPosition"),
    command<cmd_sp>("sp"),
    command<cmd_sp_cut>("sp_cut"),
    command<cmd_sp_st>("sp_st"),
    command<cmd_sp_mask>("sp_mask"),
    command<cmd_spg>("spg"),
    command<cmd_sp_g>("sp_g"),
    command<cmd_sp_d>("sp_d"),
    command<cmd_sp_dx>("sp_dx"),
    command<cmd_ssp_set>("ssp_set"),
    command<cmd_ssp>("ssp"),
    command<cmd_ssp_reset>("ssp_reset"),
    command<cmd_ssp_draw>("ssp_draw"),
    // logsp (6)
    // logsp_reset (6)
    command<cmd_sp_b>("sp_b"),
    command<cmd_sp_o>("sp_o"),
    command<cmd_sp_ox>("sp_ox"),
    command<cmd_sp_cxy>("sp_cxy"),
    command<cmd_sp_x>("sp_x"),
    command<cmd_sp_y>("sp_y"),
    command<cmd_sp_xy>("sp_xy"),
    command<cmd_sp_a>("sp_a"),
    command<cmd_sp_w>("sp_w"),
    command<cmd_sp_h>("sp_h"),
    command<cmd_sp_wh>("sp_wh"),
    command<cmd_sp_rx>("sp_rx"),
    command<cmd_sp_ry>("sp_ry"),
    command<cmd_sp_rz>("sp_rz"),
    command<cmd_sp_rxyz>("sp_rxyz"),
    command<cmd_sp_l>("sp_l"),
    command<cmd_sp_c>("sp_c"),
    command<cmd_sp_ref>("sp_ref"),
    command<cmd_sp_exist>("sp_exist", 1, 1),
    command<cmd_sp_gixy>("sp_gixy", 2, 1),
    command<cmd_sp_giwh>("sp_giwh", 2, 1),
    command<cmd_sp_gsz>("sp_gsz", 2, 1),
    command<cmd_sp_gxy>("sp_gxy", 2, 1),
    command<cmd_sp_ga>("sp_ga", 1, 1),
    command<cmd_sp_gwh>("sp_gwh", 2, 1),
    command<cmd_sp_go>("sp_go", 1, 1),
    command<cmd_sp_gcl>("sp_gcl", 1, 1),
    command<cmd_sp_gl>("sp_gl", 1, 1),
    command<cmd_sp_gn>("sp_gn", 1, 1),
    command<cmd_sp_gm>("sp_gm", 1, 1),
    command<cmd_img_gixy>("img_gixy", 2, 1),
    command<cmd_sp_neg>("sp_neg"),
    command<cmd_sp_gray>("sp_gray"),
    command<cmd_sp_rot>("sp_rot"),
    command<cmd_sp_bc>("sp_bc"),
    command<cmd_sp_color>("sp_color"),
    command<cmd_sp_hsl>("sp_hsl"),
    command<cmd_sp_blur>("sp_blur"),
    command<cmd_sp_mosaic>("sp_mosaic"),
    command<cmd_sp_reload>("sp_reload"),
    command<cmd_theora_create>("theora_create"),
    command<cmd_sp_ani>("sp_ani"),
    command<cmd_sp_ax>("sp_ax"),
    command<cmd_sp_ay>("sp_ay"),
    command<cmd_sp_axy>("sp_axy"),
    command<cmd_sp_aa>("sp_aa"),
    command<cmd_sp_axya>("sp_axya"),
    command<cmd_sp_aw>("sp_aw"),
    command<cmd_sp_ah>("sp_ah"),
    command<cmd_sp_awh>("sp_awh"),
    command<cmd_sp_arx>("sp_arx"),
    command<cmd_sp_ary>("sp_ary"),
    command<cmd_sp_arz>("sp_arz"),
    command<cmd_sp_arxyz>("sp_arxyz"),
    command<cmd_sp_al>("sp_al"),
    command<cmd_sp_ac>("sp_ac"),
    command<cmd_sp_am>("sp_am"),
    command<cmd_sp_ae>("sp_ae"),
    command<cmd_sp_alv>("sp_alv", 1, 1),
    command<cmd_sp_qx>("sp_qx"),
    command<cmd_sp_qy>("sp_qy"),
    command<cmd_sp_sv>("sp_sv"),
    command<cmd_sc_qx>("sc_qx"),
    command<cmd_sc_qy>("sc_qy"),
    command<cmd_sc_x>("sc_x"),
    command<cmd_sc_y>("sc_y"),
    command<cmd_sc_xy>("sc_xy"),
    command<cmd_sc_w>("sc_w"),
    command<cmd_sc_h>("sc_h"),
    command<cmd_sc_wh>("sc_wh"),
    command<cmd_sc_mb>("sc_mb"),
    command<cmd_sd_create>("sd_create"),
    command<cmd_sd>("sd"),
    command<cmd_sd_load>("sd_load"),
    command<cmd_sd_play>("sd_play"),
    command<cmd_sd_pause>("sd_pause"),
    command<cmd_sd_stop>("sd_stop"),
    command<cmd_sd_volume>("sd_volume"),
    command<cmd_sd_volume2>("sd_volume2"),
    command<cmd_sd_panpot>("sd_panpot"),
    command<cmd_sd_status>("sd_status", 1, 1),
    command<cmd_sd_getFile>("sd_getFile", 1, 1),
    command<cmd_sd_seekTime>("sd_seekTime"),
    command<cmd_sd_nowTime>("sd_nowTime", 1, 1),
    command<cmd_sd_totalTime>("sd_totalTime", 1, 1),
    command<cmd_sd_loopTime>("sd_loopTime"),
    command<cmd_sd_seekSample>("sd_seekSample"),
    command<cmd_sd_nowSample>("sd_nowSample", 1, 1),
    command<cmd_sd_totalSample>("sd_totalSample", 1, 1),
    command<cmd_sd_loopSample>("sd_loopSample"),
    command<cmd_existFile2>("existFile2", 1, 1),
    command<cmd_getWin64>("getWin64", 1, 1),
    command<cmd_getArg>("getArg", 1, 1),
    command<cmd_executeUnity>("executeUnity", 1, 1),
    command<cmd_liveUnity>("liveUnity", 1, 1),
    command<cmd_releaseUnity>("releaseUnity", 1, 1),
    command<cmd_loadLua>("loadLua", 0, 1),
    command<cmd_loadSqu>("loadSqu", 0, 1),
    ownScriptCommand<cmd_systemMessage>("systemMessage"),
    {},  // end of the list
};

}  // namespace

// The returned span points into kEngineCommands, a namespace-scope array with static storage, so
// it stays valid for the whole process and setEngineCommands in installEngineHooks may keep it
// without copying the entries. Its order is the array's order, which is the registration order the
// file's header describes.
std::span<const CommandEntry> engineCommandList() {
  // The minus one leaves out the empty `{}` entry at the end of the array, so the span's size
  // counts only real commands. The array must therefore keep that empty entry last: without it,
  // the subtraction would cut off the real last command (systemMessage) instead. With no commands
  // in the array, std::size is 1 and the span is empty.
  return {kEngineCommands, std::size(kEngineCommands) - 1};
}
