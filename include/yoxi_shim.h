/*
 * yoxi_shim.h - the C interface that yoxi_shim_w64.dll exports.
 *
 * The game was written against this interface; every record that crosses it
 * has a fixed layout, checked below with static assertions. All functions use
 * the platform's default C calling convention (on Windows x64 there is only
 * one). Handles are opaque addresses: a player handle is the address of the
 * library's player object.
 */
#ifndef YOXI_SHIM_H
#define YOXI_SHIM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(YOXI_SHIM_BUILDING)
#  if defined(_WIN32)
/* The .def file decides what is exported; nothing extra is needed here. */
#    define YOXI_API
#  else
#    define YOXI_API __attribute__((visibility("default")))
#  endif
#else
#  define YOXI_API
#endif

/* ------------------------------------------------------------------------ */
/* Handles                                                                   */

typedef struct YoxiPlayer YoxiPlayer;     /* one per created movie */
typedef struct YoxiGDraw YoxiGDraw;       /* the game's renderer function table */

/* ------------------------------------------------------------------------ */
/* Records                                                                   */

/* What YoxiPlayerProperties returns: one record per calling thread. */
typedef struct PlayerProperties {
    int32_t stageWidth;
    int32_t stageHeight;
    float frameRate;
    float movieFrameRate;
    int32_t tickCount;
    int32_t constantNine;       /* always 9 */
    double elapsedSeconds;
    double lastTickSeconds;
    double secondsPerDrawnFrame;
} PlayerProperties;

/* The game's player set-up record. Its layout belongs to the game; the
 * library reads only the hint text pointer at byte offset 56. */
#define YOXI_PLAYER_SETUP_HINT_OFFSET 56

/* ------------------------------------------------------------------------ */
/* Callbacks the game installs                                               */

/* Warning callback: (user value, context given to YoxiGDrawSendWarning,
 * the code 101, formatted message valid during the call). */
typedef void (*YoxiWarningCallback)(void* userData, void* context, int32_t code,
                                    const char* message);

struct GameCallRecord;
/* External-function callback: (user value, player, call record). */
typedef void (*YoxiExternalFunctionCallback)(void* userData, YoxiPlayer* player,
                                             const struct GameCallRecord* call);

/* Callbacks that are stored and never called; their parameters are the game's. */
typedef void (*YoxiOpaqueCallback)(void);

/* ------------------------------------------------------------------------ */
/* Process state, installers, allocation and warning services                */

YOXI_API void YoxiInit(const void* config);
YOXI_API void YoxiSetWarningCallback(YoxiWarningCallback callback, void* userData);
YOXI_API void YoxiSetAS3ExternalFunctionCallbackUTF16(YoxiExternalFunctionCallback callback,
                                                      void* userData);
YOXI_API void YoxiSetCustomDrawCallback(YoxiOpaqueCallback callback, void* userData);
YOXI_API void YoxiSetTextureSubstitutionCallbacks(YoxiOpaqueCallback first,
                                                  YoxiOpaqueCallback second, void* userData);
YOXI_API void YoxiSetGDraw(YoxiGDraw* table);
YOXI_API void* YoxiGDrawMalloc(uint64_t size);
YOXI_API void* YoxiGDrawMallocAnnotated(uint64_t size, ...);
YOXI_API void YoxiGDrawFree(void* block);
YOXI_API void YoxiGDrawSendWarning(void* context, const char* format, ...);

/* ------------------------------------------------------------------------ */
/* Player lifecycle, clock and sizes                                         */

YOXI_API YoxiPlayer* YoxiPlayerCreateFromMemory(const void* movie, uint32_t size,
                                                const void* setup);
YOXI_API YoxiPlayer* YoxiPlayerCreateFromFileAndPlay(const char* path, ...);
YOXI_API void YoxiPlayerDestroy(YoxiPlayer* player);
YOXI_API const PlayerProperties* YoxiPlayerProperties(YoxiPlayer* player);
YOXI_API void* YoxiPlayerGetUserdata(YoxiPlayer* player);
YOXI_API void YoxiPlayerSetUserdata(YoxiPlayer* player, void* userdata);
YOXI_API void YoxiPlayerInitializeAndTickRS(YoxiPlayer* player);
YOXI_API int32_t YoxiPlayerReadyToTick(YoxiPlayer* player);
YOXI_API void YoxiPlayerTickRS(YoxiPlayer* player);
YOXI_API void YoxiPlayerPause(YoxiPlayer* player);
YOXI_API void YoxiPlayerPlay(YoxiPlayer* player);
YOXI_API void YoxiPlayerSetFrameRate(YoxiPlayer* player, float framesPerSecond);
YOXI_API void YoxiPlayerGotoFrameRS(YoxiPlayer* player, int32_t frame);
YOXI_API int32_t YoxiPlayerGetValid(YoxiPlayer* player);
/* Writes three 32-bit zero values (red, green, blue) when rgb is not null. */
YOXI_API void YoxiPlayerGetBackgroundColor(YoxiPlayer* player, uint32_t* rgb);
YOXI_API void YoxiPlayerSetDisplaySize(YoxiPlayer* player, int32_t width, int32_t height);
YOXI_API void YoxiPlayerDraw(YoxiPlayer* player);
YOXI_API void YoxiPlayerSetStageSize(YoxiPlayer* player, int32_t width, int32_t height);

/* ------------------------------------------------------------------------ */
/* Inert entry points                                                        */
/*
 * Exported so that a game's imports resolve; the features behind them do not
 * exist in a library that never plays the movie itself. None of them reads or
 * writes the library's state, logs, or calls the game, and all accept null
 * pointers. They ignore whatever arguments the game passes (the C calling
 * convention lets a function ignore its caller's arguments), so they are
 * declared with only the parameters they read: most with none.
 */

/* No effect: audio. */
YOXI_API void YoxiAudioInstallMP3Decoder(void);
YOXI_API void YoxiAudioSetDriver(void);
YOXI_API void YoxiAudioSetLatency(void);
YOXI_API void YoxiAudioUseAX(void);
YOXI_API void YoxiAudioUseCoreAudio(void);
YOXI_API void YoxiAudioUseDefault(void);
YOXI_API void YoxiAudioUseDirectSound(void);
YOXI_API void YoxiAudioUseLibAudio(void);
YOXI_API void YoxiAudioUseWaveOut(void);
YOXI_API void YoxiAudioUseXAudio2(void);
YOXI_API void YoxiPlayerSetAudioDevice(void);
YOXI_API void YoxiPlayerSetAudioVolume(void);

/* No effect: fonts the library does not use (YoxiFontInstallBitmapUTF16 is inert
 * while its 8-bit twin works). */
YOXI_API void YoxiFlushInstalledFonts(void);
YOXI_API void YoxiFontInstallBitmapOverrideUTF16(void);
YOXI_API void YoxiFontInstallBitmapOverrideUTF8(void);
YOXI_API void YoxiFontInstallBitmapUTF16(void);
YOXI_API void YoxiFontInstallTruetypeFallbackCodepointUTF16(void);
YOXI_API void YoxiFontInstallTruetypeFallbackCodepointUTF8(void);
YOXI_API void YoxiFontInstallVectorUTF16(void);
YOXI_API void YoxiFontInstallVectorUTF8(void);
YOXI_API void YoxiFontRemoveUTF16(void);
YOXI_API void YoxiFontRemoveUTF8(void);
YOXI_API void YoxiFontSetFallbackFontUTF16(void);
YOXI_API void YoxiFontSetFallbackFontUTF8(void);
YOXI_API void YoxiSetFontCachingCalculationBuffer(void);
YOXI_API void YoxiSetIndirectFontMaxCount(void);
YOXI_API void YoxiSetInstalledFontMaxCount(void);

/* No effect: input-method editing. */
YOXI_API void YoxiIMEDrawRect(void);
YOXI_API void YoxiIMEDrawString(void);
YOXI_API void YoxiIMEWin32SetCompositionState(void);
YOXI_API void YoxiPlayerSetIMEFontUTF16(void);
YOXI_API void YoxiPlayerSetIMEFontUTF8(void);

/* No effect: player rendering and debugging options. */
YOXI_API void YoxiPlayerConfigureGCBehavior(void);
YOXI_API void YoxiPlayerDebugBatchChooseEnd(void);
YOXI_API void YoxiPlayerDebugBatchInit(void);
YOXI_API void YoxiPlayerDebugBatchMove(void);
YOXI_API void YoxiPlayerDebugBatchSplit(void);
YOXI_API void YoxiPlayerDebugBatchStartFrame(void);
YOXI_API void YoxiPlayerDebugEnableFilters(void);
YOXI_API void YoxiPlayerDebugSetTime(void);
YOXI_API void YoxiPlayerDebugUpdateReadyToTickWithFakeRender(void);
YOXI_API void YoxiPlayerDrawTile(void);
YOXI_API void YoxiPlayerDrawTilesEnd(void);
YOXI_API void YoxiPlayerDrawTilesStart(void);
YOXI_API void YoxiPlayerFlushAll(void);
YOXI_API void YoxiPlayerForceMipmaps(void);
YOXI_API void YoxiPlayerGarbageCollect(void);
YOXI_API void YoxiPlayerSetAntialiasing(void);
YOXI_API void YoxiPlayerSetBitmapFontCaching(void);
YOXI_API void YoxiPlayerSetFaux3DStage(void);
YOXI_API void YoxiPlayerSetPixelShape(void);
YOXI_API void YoxiPlayerSetRootTransform(void);
YOXI_API void YoxiPlayerSetShiftState(void);
YOXI_API void YoxiPlayerSetStageRotation(void);

/* No effect: translation hooks. */
YOXI_API void YoxiSetLoadtimeTranslationFunction(void);
YOXI_API void YoxiSetLoadtimeTranslationFunctionUTF16(void);
YOXI_API void YoxiSetLoadtimeTranslationFunctionUTF8(void);
YOXI_API void YoxiSetRuntimeTranslationFunction(void);
YOXI_API void YoxiSetRuntimeTranslationFunctionUTF16(void);
YOXI_API void YoxiSetRuntimeTranslationFunctionUTF8(void);
YOXI_API void YoxiSetTextfieldTranslationFunctionUTF16(void);
YOXI_API void YoxiSetTextfieldTranslationFunctionUTF8(void);

/* No effect: textures and resources. */
YOXI_API void YoxiGenericSetTextureFromResource(void);
YOXI_API void YoxiSetTextureSubstitutionCallbacksUTF8(void);
YOXI_API void YoxiTextureSubstitutionFlush(void);
YOXI_API void YoxiTextureSubstitutionFlushAll(void);

/* No effect: configuration, debugging, performance monitor, text cursor, traces.
 * YoxiShutdown releases nothing: players, installed callbacks and the log live on.
 * YoxiValueRefFree frees nothing: value references are plain node handles. */
YOXI_API void YoxiConfigureBool(void);
YOXI_API void YoxiConfigureVersionedBehavior(void);
YOXI_API void YoxiDebugBreakOnAS3Exception(void);
YOXI_API void YoxiDebugSetLeakResultCallback(void);
YOXI_API void YoxiDiscardVertexBufferCallback(void);
YOXI_API void YoxiFastTextFilterEffects(void);
YOXI_API void YoxiForceBitmapSmoothing(void);
YOXI_API void YoxiInstallPerfmon(void);
YOXI_API void YoxiLibraryFlushAll(void);
YOXI_API void YoxiPerfmonDestroy(void);
YOXI_API void YoxiPerfmonTickAndDraw(void);
YOXI_API void YoxiSetAS3ExternalFunctionCallbackUTF8(void);
YOXI_API void YoxiSetDLLDirectory(void);
YOXI_API void YoxiSetDLLDirectoryW(void);
YOXI_API void YoxiSetDoubleClickTime(void);
YOXI_API void YoxiSetLanguage(void);
YOXI_API void YoxiSetTextCursorFlash(void);
YOXI_API void YoxiSetTextCursorPixelWidth(void);
YOXI_API void YoxiSetTraceCallbackUTF16(void);
YOXI_API void YoxiSetTraceCallbackUTF8(void);
YOXI_API void YoxiSetValueRefLimit(void);
YOXI_API void YoxiShutdown(void);
YOXI_API void YoxiValueRefFree(void);
YOXI_API void YoxiWaitOnFence(void);
YOXI_API void yoxi_sync_check_end(void);
YOXI_API void yoxi_sync_check_fromdisk(void);
YOXI_API void yoxi_sync_check_todisk(void);

/* Return 0: a null pointer or the integer 0, as the game reads it. */
YOXI_API int32_t YoxiDebugGetMemoryUseInfo(void);
YOXI_API int32_t YoxiDebugGetNumValueRef(void);
YOXI_API void* YoxiGenericGetTextureResourceMetadata(void);
YOXI_API void* YoxiIMEGetFocusedTextfield(void);
YOXI_API void* YoxiLibraryGetGeneric(void);
YOXI_API void* YoxiPerfmonCreate(void);
YOXI_API int32_t YoxiPlayerCut(void);
YOXI_API void* YoxiPlayerGetGeneric(void);
YOXI_API int32_t YoxiPlayerPasteUTF16(void);
YOXI_API int32_t YoxiPlayerPasteUTF8(void);

/* Fixed answers. Parameters named unread* are ignored; out-pointers may be null. */
/* Returns 1. */
YOXI_API int32_t YoxiAudioSetMaxBufferTime(void);
/* Writes 1 to *installed when installed is not null. */
YOXI_API void YoxiGenericInstallResourceFile(const void* unread1, const void* unread2,
                                             const void* unread3, int32_t* installed);
/* Writes 32 zero bytes at sizes when sizes is not null. */
YOXI_API void YoxiPlayerQueryGCSizes(YoxiPlayer* player, void* sizes);
/* Writes 0 through each out-pointer that is not null. */
YOXI_API void YoxiIMEGetTextExtents(const void* unread, int32_t* out1, int32_t* out2);
YOXI_API void YoxiIMEWin32GetCandidatePosition(const void* unread, int32_t* out1, int32_t* out2,
                                               int32_t* out3);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* Layout checks of the boundary records                                     */

#ifdef __cplusplus
#  define YOXI_STATIC_ASSERT static_assert
#else
#  define YOXI_STATIC_ASSERT _Static_assert
#endif

YOXI_STATIC_ASSERT(sizeof(void*) == 8, "the interface is 64-bit only");
YOXI_STATIC_ASSERT(sizeof(PlayerProperties) == 48, "PlayerProperties is 48 bytes");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, stageWidth) == 0, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, stageHeight) == 4, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, frameRate) == 8, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, movieFrameRate) == 12, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, tickCount) == 16, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, constantNine) == 20, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, elapsedSeconds) == 24, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, lastTickSeconds) == 32, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, secondsPerDrawnFrame) == 40,
                   "PlayerProperties layout");

#endif /* YOXI_SHIM_H */
