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
#    if defined(_WIN32)
/* The .def file decides what is exported; nothing extra is needed here. */
#        define YOXI_API
#    else
#        define YOXI_API __attribute__((visibility("default")))
#    endif
#else
#    define YOXI_API
#endif

/* ------------------------------------------------------------------------ */
/* Handles                                                                   */

typedef struct YoxiPlayer YoxiPlayer; /* one per created movie */
typedef struct YoxiGDraw YoxiGDraw;   /* the game's renderer function table */

/* ------------------------------------------------------------------------ */
/* Records                                                                   */

/* What YoxiPlayerProperties returns: one record per calling thread. */
typedef struct PlayerProperties {
    int32_t stageWidth;
    int32_t stageHeight;
    float frameRate;
    float movieFrameRate;
    int32_t tickCount;
    int32_t constantNine; /* always 9 */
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

/* An interned UTF-16 name: the address of its zero-terminated UTF-16 text.
 * Equal texts give equal handles; a handle stays valid until the process
 * exits. */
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
YOXI_API int32_t YoxiValueGetTypeRS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                    int32_t* type);
YOXI_API int32_t YoxiValueGetF64RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   double* result);
YOXI_API int32_t YoxiValueGetF32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   float* result);
YOXI_API int32_t YoxiValueGetS32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   int32_t* result);
YOXI_API int32_t YoxiValueGetU32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   uint32_t* result);
YOXI_API int32_t YoxiValueGetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetArrayLengthRS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t bufferSize,
                                           uint16_t* buffer, int32_t* length);
YOXI_API int32_t YoxiValueGetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, int32_t bufferSize, char* buffer,
                                          int32_t* length);
YOXI_API int32_t YoxiValueSetF64RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   double value);
YOXI_API int32_t YoxiValueSetF32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   float value);
YOXI_API int32_t YoxiValueSetS32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   int32_t value);
YOXI_API int32_t YoxiValueSetU32RS(const YoxiValuePath* path, FastName name, const char* nameUTF8,
                                   uint32_t value);
YOXI_API int32_t YoxiValueSetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t value);
YOXI_API int32_t YoxiValueSetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, const char* text, int32_t length);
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
#    include <uchar.h> /* char16_t */
#endif
YOXI_API int32_t YoxiLibraryCreateFromMemory(const char* url, ...);
YOXI_API int32_t YoxiLibraryCreateFromMemoryUTF16(const char16_t* url, ...);
YOXI_API void YoxiLibraryDestroy(int32_t id);

/* Renderer: the game's GDraw table, its textures, fonts                     */

/* The GDraw table is an array of pointer-sized slots owned by the game. The
 * library calls four of them and never reads any other slot. */
#define YOXI_GDRAW_SLOT_DRAW_MESH 8
#define YOXI_GDRAW_SLOT_TEXTURE_OPEN 9
#define YOXI_GDRAW_SLOT_TEXTURE_UPLOAD 10
#define YOXI_GDRAW_SLOT_TEXTURE_CLOSE 11

/* The game's texture object. Only its first two fields are read: a Direct3D 11
 * device child (the texture resource) and its ID3D11ShaderResourceView. */
typedef struct HostTexture {
    void* resource;
    void* shaderResourceView;
} HostTexture;

/* Filled between texture_open and texture_close. The library zero-fills it,
 * then reads only the pixel buffer pointer and writes the 32-bit field at
 * byte offset 16 (0 before the upload); every other byte is the game's. */
typedef struct TextureFillInfo {
    uint8_t* pixels;
    uint8_t gameData8[8];
    int32_t uploadField;
    uint8_t gameData20[108];
} TextureFillInfo;

/* Zero-filled by the library, otherwise the game's. */
typedef struct TextureFillExtra {
    uint8_t gameData[48];
} TextureFillExtra;

/* Slot 8: (draw state, mesh buffers, null, 48-byte report). */
typedef void (*YoxiGDrawDrawMeshFn)(void* state, void* buffers, void* reserved, void* report);
/* Slot 9: nonzero when the pixel buffer of `info` is ready to be filled. */
typedef int32_t (*YoxiGDrawTextureOpenFn)(HostTexture** handleSlot, int32_t width, int32_t height,
                                          int32_t zero1, int32_t zero2, TextureFillInfo* info,
                                          TextureFillExtra* extra);
/* Slot 10: the buffer is filled. */
typedef void (*YoxiGDrawTextureUploadFn)(TextureFillInfo* info);
/* Slot 11: the finished texture, or null. */
typedef HostTexture* (*YoxiGDrawTextureCloseFn)(TextureFillInfo* info, TextureFillExtra* extra);

/* Records of the bitmap-font provider. Bytes named unread* are never read. */
typedef struct FontMetricsRecord {
    float ascent; /* fraction of the text size, line top to baseline */
    uint8_t unread4[16];
} FontMetricsRecord;

typedef struct GlyphMetricsRecord {
    uint8_t unread0[16];
    float advance; /* fraction of the text size */
} GlyphMetricsRecord;

typedef struct GlyphBitmapRecord {
    const uint8_t* pixels; /* 8-bit coverage */
    int32_t width;
    int32_t height;
    int32_t stride; /* bytes per row */
    uint8_t unread20[8];
    int32_t offsetX;  /* bitmap pixels from the pen to the left edge */
    int32_t offsetY;  /* bitmap pixels from the baseline to the top edge, down */
    float pixelScale; /* bitmap pixels per unit of text size */
    uint8_t unread40[16];
} GlyphBitmapRecord;

/* A bitmap font the game renders itself, offered with
 * YoxiFontInstallBitmapUTF8; copied whole when the library keeps it. Every
 * callback gets providerContext first. */
typedef struct BitmapFontProvider {
    FontMetricsRecord* (*fontMetricsFn)(void* context, FontMetricsRecord* out);
    int32_t (*glyphIndexFn)(void* context, uint32_t codeUnit); /* -1: none */
    GlyphMetricsRecord* (*glyphMetricsFn)(void* context, int32_t glyph, GlyphMetricsRecord* out);
    int32_t (*glyphBlankFn)(void* context, int32_t glyph);
    void* unread32;
    int32_t (*glyphHasBitmapFn)(void* context, int32_t glyph, float scale);
    int32_t (*glyphBitmapFn)(void* context, int32_t glyph, float scale, GlyphBitmapRecord* out);
    void (*glyphBitmapReleaseFn)(void* context, int32_t glyph, float scale,
                                 GlyphBitmapRecord* bitmap);
    int32_t glyphCount;
    int32_t unread68;
    void* providerContext;
} BitmapFontProvider;

/* Font entry points. A name length below 1 means the name ends at its NUL. */
YOXI_API void YoxiFontInstallTruetypeUTF8(const void* data, int32_t index, const char* name,
                                          int32_t nameLength, uint32_t flags);
YOXI_API void YoxiFontInstallTruetypeUTF16(const void* data, int32_t index, const uint16_t* name,
                                           int32_t nameLength, uint32_t flags);
YOXI_API void YoxiFontInstallBitmapUTF8(const BitmapFontProvider* provider, const char* name,
                                        int32_t nameLength, uint32_t flags);
YOXI_API void YoxiFontSetIndirectUTF8(const char* requestName, int32_t requestLength,
                                      uint32_t unused, const char* resultName,
                                      int32_t resultLength);
YOXI_API void YoxiFontSetIndirectUTF16(const uint16_t* requestName, int32_t requestLength,
                                       uint32_t unused, const uint16_t* resultName,
                                       int32_t resultLength);

/* ------------------------------------------------------------------------ */
/* Renderer: meshes for draw_mesh (the RmlUi presentation)                   */

/* One vertex of a mesh handed to draw_mesh: position in pixels, texture
 * coordinate. */
typedef struct MeshVertex {
    float x, y;
    float u, v;
} MeshVertex;

/* The draw state of one draw_mesh call. The library zero-fills it and writes
 * only the named fields; every byte named gameData* is the game's. */
typedef struct MeshDrawState {
    uint8_t gameData0[4];
    int32_t flags; /* 4, or 12 while the scissor region applies */
    uint8_t gameData8[1];
    uint8_t textured; /* 1 when `texture` is sampled */
    uint8_t gameData10[2];
    uint8_t one; /* always 1 */
    uint8_t gameData13[19];
    HostTexture* texture; /* the texture when textured, else null */
    uint8_t gameData40[16];
    const void* zeroBlock; /* 16 zero bytes of the library, never written */
    uint8_t gameData64[8];
    float colour[4];    /* r, g, b, a in 0..1, premultiplied */
    int32_t scissor[4]; /* left, top, right, bottom; zeros when off */
    uint8_t gameData104[136];
} MeshDrawState;

#define YOXI_MESH_FLAGS 4
#define YOXI_MESH_FLAG_SCISSOR 8
#define YOXI_MESH_VERTEX_FORMAT 2

/* The vertex and index arrays of one draw_mesh call (16-bit indices). */
typedef struct MeshBuffers {
    const MeshVertex* vertices;
    const uint16_t* indices;
    int32_t vertexCount;
    int32_t indexCount;
    int32_t vertexFormat; /* always 2 */
    uint8_t gameData28[20];
} MeshBuffers;

/* Zero-filled by the library and never read afterwards. */
typedef struct MeshDrawReport {
    uint8_t gameData[48];
} MeshDrawReport;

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

/* ------------------------------------------------------------------------ */
/* Method calls, game callbacks, input events and focus                      */

/* Type codes of call values and of YoxiValueGetTypeRS. Codes 5 (call
 * arguments only), 10 and 11 (type queries only) never occur in values the
 * library writes into a CallValue, which are always 1 or 4. */
#define YOXI_TYPE_UNDEFINED 1
#define YOXI_TYPE_BOOLEAN 3
#define YOXI_TYPE_NUMBER 4
#define YOXI_TYPE_STRING_UTF8 5
#define YOXI_TYPE_STRING_UTF16 6
#define YOXI_TYPE_ARRAY 10
#define YOXI_TYPE_OBJECT 11

/* One value of a call, in either direction. Any code other than those above
 * reads as undefined. */
typedef struct CallValue {
    int32_t type;       /* YOXI_TYPE_* */
    int32_t reserved0;  /* zero when the library writes the record; not read */
    uint64_t reserved1; /* zero when the library writes the record; not read */
    union {
        int32_t boolean;       /* YOXI_TYPE_BOOLEAN: non-zero is true */
        double number;         /* YOXI_TYPE_NUMBER */
        const char* utf8;      /* YOXI_TYPE_STRING_UTF8: zero-terminated, null reads as "" */
        const uint16_t* utf16; /* YOXI_TYPE_STRING_UTF16: `length` units, zeros included */
        uint64_t bits;
    } value;
    int32_t length;    /* YOXI_TYPE_STRING_UTF16: number of units; otherwise zero */
    int32_t reserved2; /* zero */
} CallValue;

/* What the external-function callback receives: a call of the movie into
 * the game. The name points into one library buffer shared by all calls: it
 * stays valid, and names this call, while the callback runs (a call the
 * callback makes into the library may emit in between; the buffer holds this
 * call's name again when that returns). Both argument slots are always
 * filled with numbers (0 when unused); `argumentCount` (0 or 2) says how many
 * the call has. */
struct GameCallRecord {
    const uint16_t* name; /* UTF-16, zero-terminated */
    int32_t nameLength;   /* in units, without the terminator */
    int32_t reserved0;
    int32_t argumentCount;
    int32_t reserved1;
    CallValue arguments[2];
};
typedef struct GameCallRecord GameCallRecord;

/* Results of the method-call entry points. */
#define YOXI_CALL_OK 0
#define YOXI_CALL_NO_PLAYER 501

/* Calls `method` on the object the path names (missing objects on the way
 * are created) or, for a function, on the player's root. `result`, when not
 * null, is set to undefined first. A null `args` with a positive count reads
 * every argument as missing; a negative count counts as 0. */
YOXI_API int32_t YoxiPlayerCallMethodRS(YoxiPlayer* player, CallValue* result,
                                        const YoxiValuePath* target, FastName method, int32_t argc,
                                        const CallValue* args);
YOXI_API int32_t YoxiPlayerCallFunctionRS(YoxiPlayer* player, CallValue* result, FastName function,
                                          int32_t argc, const CallValue* args);

/* Input event kinds (InputEventRecord.type). */
#define YOXI_EVENT_NONE 0
#define YOXI_EVENT_MOUSE_MOVE 7
#define YOXI_EVENT_MOUSE_WHEEL 8
#define YOXI_EVENT_KEY_DOWN 10 /* the only kind that has an effect */
#define YOXI_EVENT_CHAR 11
#define YOXI_EVENT_FOCUS_GAINED 12
#define YOXI_EVENT_RESIZE 14
#define YOXI_EVENT_MOUSE_LEAVE 15
#define YOXI_EVENT_FOCUS_LOST 16

/* An input event as the game builds it with the YoxiMakeEvent* functions. */
typedef struct InputEventRecord {
    int32_t type;     /* YOXI_EVENT_* */
    int32_t second;   /* 0 from every constructor; copied into the event result */
    int32_t x;        /* mouse move */
    int32_t y;        /* mouse move */
    int32_t code;     /* key code (Windows virtual key), character, wheel delta, focus argument */
    int32_t location; /* key events */
} InputEventRecord;

/* Filled by YoxiPlayerDispatchEventRS. */
typedef struct EventResultRecord {
    int32_t second; /* the event's second word (0 without an event) */
    int32_t reserved[2];
} EventResultRecord;

/* One focusable object: its handle (the value YoxiPlayerSetFocusRS accepts)
 * and its rectangle in movie coordinates, y growing downward. */
typedef struct FocusableItem {
    void* node;
    float x0, y0, x1, y1;
} FocusableItem;

/* The constructors do nothing when `event` is null; every field they do not
 * name is set to 0. */
YOXI_API void YoxiMakeEventNone(InputEventRecord* event);
YOXI_API void YoxiMakeEventResize(InputEventRecord* event, ...);
YOXI_API void YoxiMakeEventMouseButton(InputEventRecord* event, int32_t kind, ...);
YOXI_API void YoxiMakeEventActivate(InputEventRecord* event, int32_t kind, ...);
YOXI_API void YoxiMakeEventMouseLeave(InputEventRecord* event);
YOXI_API void YoxiMakeEventMouseMove(InputEventRecord* event, int32_t x, int32_t y);
YOXI_API void YoxiMakeEventMouseWheel(InputEventRecord* event, int32_t delta);
YOXI_API void YoxiMakeEventKey(InputEventRecord* event, int32_t kind, int32_t keyCode,
                               int32_t location);
YOXI_API void YoxiMakeEventChar(InputEventRecord* event, int32_t character);
YOXI_API void YoxiMakeEventFocusLost(InputEventRecord* event);
YOXI_API void YoxiMakeEventFocusGained(InputEventRecord* event, int32_t value);

/* Returns 1 when the event was handled (a focus move or a press), else 0. */
YOXI_API int32_t YoxiPlayerDispatchEventRS(YoxiPlayer* player, const InputEventRecord* event,
                                           EventResultRecord* result);
/* Writes the focused handle (or null) and up to `maxItems` focusable objects
 * in tree order, and their number; returns 1. */
YOXI_API int32_t YoxiPlayerGetFocusableObjects(YoxiPlayer* player, void** focused,
                                               FocusableItem* items, int32_t maxItems,
                                               int32_t* count);
/* Gives the focus to the object with that handle; null clears the focus. A
 * handle that is not an object of this player's movie is ignored. */
YOXI_API void YoxiPlayerSetFocusRS(YoxiPlayer* player, void* node, ...);
/* Always 0: no object is an editable text field. */
YOXI_API int32_t YoxiPlayerHasFocusedEditableTextfield(YoxiPlayer* player);
/* Clipboard copy is not supported: always -1, nothing copied. */
YOXI_API int32_t YoxiPlayerCopyUTF8(YoxiPlayer* player, ...);
YOXI_API int32_t YoxiPlayerCopyUTF16(YoxiPlayer* player, ...);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* Layout checks of the boundary records                                     */

#ifdef __cplusplus
#    define YOXI_STATIC_ASSERT static_assert
#else
#    define YOXI_STATIC_ASSERT _Static_assert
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

/* Renderer records */
YOXI_STATIC_ASSERT(sizeof(HostTexture) == 16, "HostTexture: two pointers first");
YOXI_STATIC_ASSERT(offsetof(HostTexture, shaderResourceView) == 8, "HostTexture layout");
YOXI_STATIC_ASSERT(sizeof(TextureFillInfo) == 128, "TextureFillInfo is 128 bytes");
YOXI_STATIC_ASSERT(offsetof(TextureFillInfo, pixels) == 0, "TextureFillInfo layout");
YOXI_STATIC_ASSERT(offsetof(TextureFillInfo, uploadField) == 16, "TextureFillInfo layout");
YOXI_STATIC_ASSERT(sizeof(TextureFillExtra) == 48, "TextureFillExtra is 48 bytes");
YOXI_STATIC_ASSERT(sizeof(FontMetricsRecord) == 20, "FontMetricsRecord is 20 bytes");
YOXI_STATIC_ASSERT(offsetof(FontMetricsRecord, ascent) == 0, "FontMetricsRecord layout");
YOXI_STATIC_ASSERT(sizeof(GlyphMetricsRecord) == 20, "GlyphMetricsRecord is 20 bytes");
YOXI_STATIC_ASSERT(offsetof(GlyphMetricsRecord, advance) == 16, "GlyphMetricsRecord layout");
YOXI_STATIC_ASSERT(sizeof(GlyphBitmapRecord) == 56, "GlyphBitmapRecord is 56 bytes");
YOXI_STATIC_ASSERT(offsetof(GlyphBitmapRecord, width) == 8, "GlyphBitmapRecord layout");
YOXI_STATIC_ASSERT(offsetof(GlyphBitmapRecord, height) == 12, "GlyphBitmapRecord layout");
YOXI_STATIC_ASSERT(offsetof(GlyphBitmapRecord, stride) == 16, "GlyphBitmapRecord layout");
YOXI_STATIC_ASSERT(offsetof(GlyphBitmapRecord, offsetX) == 28, "GlyphBitmapRecord layout");
YOXI_STATIC_ASSERT(offsetof(GlyphBitmapRecord, offsetY) == 32, "GlyphBitmapRecord layout");
YOXI_STATIC_ASSERT(offsetof(GlyphBitmapRecord, pixelScale) == 36, "GlyphBitmapRecord layout");
YOXI_STATIC_ASSERT(sizeof(BitmapFontProvider) == 80, "BitmapFontProvider is 80 bytes");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphIndexFn) == 8, "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphMetricsFn) == 16, "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphBlankFn) == 24, "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphHasBitmapFn) == 40,
                   "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphBitmapFn) == 48, "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphBitmapReleaseFn) == 56,
                   "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, glyphCount) == 64, "BitmapFontProvider layout");
YOXI_STATIC_ASSERT(offsetof(BitmapFontProvider, providerContext) == 72,
                   "BitmapFontProvider layout");

YOXI_STATIC_ASSERT(sizeof(CallValue) == 32, "CallValue is 32 bytes");
YOXI_STATIC_ASSERT(offsetof(CallValue, type) == 0, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, reserved0) == 4, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, reserved1) == 8, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, value) == 16, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, length) == 24, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, reserved2) == 28, "CallValue layout");

YOXI_STATIC_ASSERT(sizeof(GameCallRecord) == 88, "GameCallRecord is 88 bytes");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, name) == 0, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, nameLength) == 8, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, reserved0) == 12, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, argumentCount) == 16, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, reserved1) == 20, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, arguments) == 24, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, arguments) + sizeof(CallValue) == 56,
                   "GameCallRecord layout");

YOXI_STATIC_ASSERT(sizeof(InputEventRecord) == 24, "InputEventRecord is 24 bytes");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, type) == 0, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, second) == 4, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, x) == 8, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, y) == 12, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, code) == 16, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, location) == 20, "InputEventRecord layout");

YOXI_STATIC_ASSERT(sizeof(EventResultRecord) == 12, "EventResultRecord is 12 bytes");
YOXI_STATIC_ASSERT(offsetof(EventResultRecord, second) == 0, "EventResultRecord layout");
YOXI_STATIC_ASSERT(offsetof(EventResultRecord, reserved) == 4, "EventResultRecord layout");

YOXI_STATIC_ASSERT(sizeof(FocusableItem) == 24, "FocusableItem is 24 bytes");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, node) == 0, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, x0) == 8, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, y0) == 12, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, x1) == 16, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, y1) == 20, "FocusableItem layout");

/* Mesh records */
YOXI_STATIC_ASSERT(sizeof(MeshVertex) == 16, "MeshVertex is 16 bytes");
YOXI_STATIC_ASSERT(offsetof(MeshVertex, u) == 8, "MeshVertex layout");
YOXI_STATIC_ASSERT(sizeof(MeshDrawState) == 240, "MeshDrawState is 240 bytes");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, flags) == 4, "MeshDrawState layout");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, textured) == 9, "MeshDrawState layout");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, one) == 12, "MeshDrawState layout");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, texture) == 32, "MeshDrawState layout");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, zeroBlock) == 56, "MeshDrawState layout");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, colour) == 72, "MeshDrawState layout");
YOXI_STATIC_ASSERT(offsetof(MeshDrawState, scissor) == 88, "MeshDrawState layout");
YOXI_STATIC_ASSERT(sizeof(MeshBuffers) == 48, "MeshBuffers is 48 bytes");
YOXI_STATIC_ASSERT(offsetof(MeshBuffers, vertices) == 0, "MeshBuffers layout");
YOXI_STATIC_ASSERT(offsetof(MeshBuffers, indices) == 8, "MeshBuffers layout");
YOXI_STATIC_ASSERT(offsetof(MeshBuffers, vertexCount) == 16, "MeshBuffers layout");
YOXI_STATIC_ASSERT(offsetof(MeshBuffers, indexCount) == 20, "MeshBuffers layout");
YOXI_STATIC_ASSERT(offsetof(MeshBuffers, vertexFormat) == 24, "MeshBuffers layout");
YOXI_STATIC_ASSERT(sizeof(MeshDrawReport) == 48, "MeshDrawReport is 48 bytes");

#endif /* YOXI_SHIM_H */
