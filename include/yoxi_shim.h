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
/* Libraries                                                                 */
/* The library records each URL under a fresh id (1, 2, 3, ... per process)  */
/* and hands the id back; further arguments are ignored.                     */

#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif
YOXI_API int32_t YoxiLibraryCreateFromMemory(const char* url, ...);
YOXI_API int32_t YoxiLibraryCreateFromMemoryUTF16(const char16_t* url, ...);
YOXI_API void YoxiLibraryDestroy(int32_t id);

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
