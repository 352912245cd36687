/*
 * Gives the tiles one shared set of image names, so that code asking for a picture uses a constant
 * instead of its own literal. The values are bare names without folder or extension, and choosing
 * between the normal, hover, off and disabled picture is left to the code that uses them. Being
 * inline, each constant is a single object for the whole program however many sources include the
 * header, and QStringLiteral lays its characters down at compile time.
 */
#pragma once

#include <QString>

// Names of the tile images in the framework's bundle.

// Operation bars: normal and hover images.
inline const QString ZQMCommandAllStarNormal = QStringLiteral("star_all_normal");
// A button that is on pairs a name ending in _normal with one ending in _hover; both must name
// existing images, since nothing here checks them.
inline const QString ZQMCommandAllStarHover = QStringLiteral("star_all_hover");
inline const QString ZQMCommandAllStageNormal = QStringLiteral("stage_all_normal");
inline const QString ZQMCommandAllStageHover = QStringLiteral("stage_all_hover");
inline const QString ZQMCommandMicoNormal = QStringLiteral("mic_normal");
inline const QString ZQMCommandMicoHover = QStringLiteral("mic_hover");
inline const QString ZQMCommandAllMicoNormal = QStringLiteral("mic_all_normal");
inline const QString ZQMCommandAllMicoHover = QStringLiteral("mic_all_hover");
inline const QString ZQMCommandAllMouseNormal = QStringLiteral("mouse_all_normal");
inline const QString ZQMCommandAllMouseHover = QStringLiteral("mouse_all_hover");
inline const QString ZQMCommandCameraNormal = QStringLiteral("camera_normal");
inline const QString ZQMCommandCameraHover = QStringLiteral("camera_hover");
inline const QString ZQMCommandMouseNormal = QStringLiteral("mouse_normal");
inline const QString ZQMCommandMouseHover = QStringLiteral("mouse_hover");
inline const QString ZQMCommandBtnStar = QStringLiteral("star_normal");
inline const QString ZQMCommandBtnStarHover = QStringLiteral("star_hover");
// This pair breaks the pattern: the hover name adds _hover to the whole normal name, so a hover
// name cannot be derived by swapping the ending.
inline const QString ZQMStatusBtnRestore = QStringLiteral("re_normal");
inline const QString ZQMStatusBtnRestoreHover = QStringLiteral("re_normal_hover");

// Operation bars: the off state, crossed, and the disabled all-on-stage button.
inline const QString ZQMCommandMicoClose = QStringLiteral("mic_click");
// In the off state the resting picture ends in _click and the one under the pointer in _hover_x.
inline const QString ZQMCommandMicoCloseHover = QStringLiteral("mic_hover_x");
inline const QString ZQMCommandAllMicoClose = QStringLiteral("mic_all_click");
inline const QString ZQMCommandAllMicoCloseHover = QStringLiteral("mic_all_hover_x");
inline const QString ZQMCommandAllMouseClose = QStringLiteral("mouse_all_click");
inline const QString ZQMCommandAllMouseCloseHover = QStringLiteral("mouse_all_hover_x");
inline const QString ZQMCommandMouseClose = QStringLiteral("mouse_click");
inline const QString ZQMCommandMouseCloseHover = QStringLiteral("mouse_hover_x");
inline const QString ZQMCommandCameraClose = QStringLiteral("camera_click");
inline const QString ZQMCommandCameraCloseHover = QStringLiteral("camera_hover_x");
inline const QString ZQMCommandAllStageClose = QStringLiteral("stage_all_click");
inline const QString ZQMCommandAllStageCloseHover = QStringLiteral("stage_all_hover_x");
// The disabled picture has no hover partner.
inline const QString ZQMCommandAllStageDisable = QStringLiteral("stage_all_disable");

// The microphone button on a classmate's tile.
inline const QString ZQMCommandSSMicoNormal = QStringLiteral("mic_normal");
// These four repeat the values of the ZQMCommandMico constants above, so renaming an image means
// changing both sets.
inline const QString ZQMCommandSSMicoHover = QStringLiteral("mic_hover");
inline const QString ZQMCommandSSMicoClose = QStringLiteral("mic_click");
inline const QString ZQMCommandSSMicoCloseHover = QStringLiteral("mic_hover_x");

// State icons.
inline const QString ZQMStateMicoClose = QStringLiteral("mic_sclose_normal");
// State icons come without hover names.
inline const QString ZQMStateCameraClose = QStringLiteral("camera_sclose_normal");
inline const QString ZQMStateMouseClose = QStringLiteral("mouse_sclose_normal");
inline const QString ZQMStateMicosClose = QStringLiteral("mic_all_sclose_normal");
inline const QString ZQMStateMousesClose = QStringLiteral("mouse_all_sclose_normal");
inline const QString ZQMStateStageClose = QStringLiteral("stage_all_sclose_normal");
