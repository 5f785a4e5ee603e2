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
/* Fast names, value paths and references; typed value access                */

/* An interned UTF-16 name. Equal texts give equal handles; a handle stays
 * valid until the process exits. */
typedef const struct YoxiFastNameText* FastName;
/* The address of an object of a movie, or 0. Carries no ownership: valid only
 * while the object is part of the movie. A temp ref is the same thing. */
typedef struct YoxiObject* YoxiValueRef;
typedef struct YoxiObject* YoxiTempRef;

/* Path kinds (YoxiValuePath.kind). */
#define YOXI_PATH_ROOT 0        /* the player's root object */
#define YOXI_PATH_NAME 1        /* child or object property `name` of the parent's object */
#define YOXI_PATH_ARRAY_INDEX 2 /* slot `arrayIndex` of the parent's object */
#define YOXI_PATH_FROM_REF 3    /* the object `ref` points at */

/* One step of a value path. The records belong to the game (the path entry
 * points fill records the game provides), except the per-player root and
 * callback-result paths. A path names its parent by address. */
typedef struct YoxiValuePath {
    YoxiPlayer* player;
    const struct YoxiValuePath* parentPath;
    FastName name;
    YoxiValueRef ref;
    int32_t arrayIndex; /* -1 when the path is not an array step */
    int32_t kind;       /* YOXI_PATH_* */
} YoxiValuePath;

/* Results of the value reads. */
#define YOXI_VALUE_OK 0
#define YOXI_VALUE_NOT_READ 408       /* nothing resolved, no sub-name or no result pointer */
#define YOXI_VALUE_NO_TYPE_RESULT 502 /* YoxiValueGetTypeRS without a result pointer */

/* UTF-16 text is passed as 16-bit code units; lengths are signed 32-bit, a
 * negative length meaning "up to the terminating zero". */
YOXI_API FastName YoxiPlayerCreateFastName(YoxiPlayer* player, const uint16_t* units,
                                           int32_t length);
YOXI_API FastName YoxiPlayerCreateFastNameUTF8(YoxiPlayer* player, const char* text,
                                               int32_t length);
YOXI_API YoxiValuePath* YoxiPlayerRootPath(YoxiPlayer* player);
YOXI_API YoxiValuePath* YoxiPlayerCallbackResultPath(YoxiPlayer* player);
YOXI_API int32_t YoxiValuePathMakeNameRef(YoxiValuePath* result, const YoxiValuePath* parent,
                                          const char* name);
YOXI_API void YoxiValuePathMakeNameRefFast(YoxiValuePath* result, const YoxiValuePath* parent,
                                           FastName name);
YOXI_API void YoxiValuePathMakeArrayRef(YoxiValuePath* result, const YoxiValuePath* parent,
                                        int32_t index);
YOXI_API void YoxiValuePathFromRef(YoxiValuePath* result, YoxiPlayer* player, YoxiValueRef ref);
YOXI_API void YoxiValuePathSetParent(YoxiValuePath* path, const YoxiValuePath* parent);
YOXI_API void YoxiValuePathSetArrayIndex(YoxiValuePath* path, int32_t index);
YOXI_API void YoxiValuePathSetName(YoxiValuePath* path, FastName name);
YOXI_API int32_t YoxiValueRefCheck(YoxiValueRef ref);
YOXI_API YoxiValueRef YoxiValueRefFromPath(const YoxiValuePath* path);
YOXI_API YoxiValueRef YoxiValueRefFromTempRef(YoxiPlayer* player, YoxiTempRef ref);
YOXI_API int32_t YoxiIsValueRefSameObjectAsTempRef(YoxiValueRef ref, YoxiTempRef tempRef);
YOXI_API int32_t YoxiIsValueRefSameObjectAsValuePath(YoxiValueRef ref, const YoxiValuePath* path,
                                                     FastName name, const char* nameUTF8);
YOXI_API YoxiValueRef YoxiValueRefCreateArray(YoxiPlayer* player, int32_t count);
YOXI_API YoxiValueRef YoxiValueRefCreateEmptyObject(YoxiPlayer* player);

/* Typed reads and writes of the property named by the fast name (preferred)
 * or the UTF-8 name on the object the path resolves to. Reads return
 * YOXI_VALUE_OK or YOXI_VALUE_NOT_READ; writes return 1 when stored. */
YOXI_API int32_t YoxiValueGetTypeRS(const YoxiValuePath* path, FastName name,
                                    const char* nameUTF8, int32_t* type);
YOXI_API int32_t YoxiValueGetF64RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, double* result);
YOXI_API int32_t YoxiValueGetF32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, float* result);
YOXI_API int32_t YoxiValueGetS32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetU32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, uint32_t* result);
YOXI_API int32_t YoxiValueGetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetArrayLengthRS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t bufferSize,
                                           uint16_t* buffer, int32_t* length);
YOXI_API int32_t YoxiValueGetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, int32_t bufferSize,
                                          char* buffer, int32_t* length);
YOXI_API int32_t YoxiValueSetF64RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, double value);
YOXI_API int32_t YoxiValueSetF32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, float value);
YOXI_API int32_t YoxiValueSetS32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, int32_t value);
YOXI_API int32_t YoxiValueSetU32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, uint32_t value);
YOXI_API int32_t YoxiValueSetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t value);
YOXI_API int32_t YoxiValueSetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, const char* text,
                                          int32_t length);
YOXI_API int32_t YoxiValueSetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, const uint16_t* text,
                                           int32_t length);
YOXI_API int32_t YoxiValueSetValueRefRS(const YoxiValuePath* path, FastName name,
                                        const char* nameUTF8, YoxiValueRef ref);
YOXI_API int32_t YoxiValueSetUserDataRS(const YoxiValuePath* path, void* value);
YOXI_API int32_t YoxiValueGetUserDataRS(const YoxiValuePath* path, void** result);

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

YOXI_STATIC_ASSERT(sizeof(YoxiValuePath) == 40, "YoxiValuePath is 40 bytes");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, player) == 0, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, parentPath) == 8, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, name) == 16, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, ref) == 24, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, arrayIndex) == 32, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, kind) == 36, "YoxiValuePath layout");

#endif /* YOXI_SHIM_H */
