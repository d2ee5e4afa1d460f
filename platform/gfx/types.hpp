/*
 * Defines the shared vocabulary of the graphics layer: result codes, formats, state numbers, flag
 * sets and the plain records passed to and from a device. Identifiers such as Format and
 * RenderState are scoped enums, so one kind cannot be passed for another by mistake. State values
 * and flags are unscoped enums inside namespaces, so they convert to std::uint32_t and combine
 * with |. A caller can test the words in Caps against the capability namespaces and then set the
 * matching state values. Since the numbers are used as indexes and stored outside the program,
 * existing ones must not be renumbered.
 */
#pragma once
// Values and records of the graphics layer.
//
// The numbers are those the renderer depends on: result codes it names and prints, render-state
// and texture-stage-state numbers it caches by index, formats it stores in files, flag bits it
// tests in the capabilities. They follow the Direct3D 8 numbering as publicly documented.
// Matrices are row-major with row vectors (v' = v * M), as the renderer writes them.

#include <cstdint>
#include <ostream>

namespace platform::gfx
{

// Result codes: negative is failure, anything else success.
using Result = std::int32_t;
inline constexpr Result ok = 0;
// A success that is not ok: succeeded accepts it, while a comparison with ok rejects it.
inline constexpr Result okFalse = 1;

namespace err
{
// The literal does not fit a signed 32-bit number. The cast keeps its bits, which makes the value
// negative, as failed requires.
inline constexpr Result fail = Result(0x80004005u);
inline constexpr Result outOfMemory = Result(0x8007000Eu);
// From here on the codes share the upper half 0x8876. The two above do not, so a test of that half
// alone would miss them.
inline constexpr Result outOfVideoMemory = Result(0x8876017Cu);
inline constexpr Result wrongTextureFormat = Result(0x88760818u);
inline constexpr Result unsupportedColourOperation = Result(0x88760819u);
inline constexpr Result unsupportedColourArg = Result(0x8876081Au);
inline constexpr Result unsupportedAlphaOperation = Result(0x8876081Bu);
inline constexpr Result unsupportedAlphaArg = Result(0x8876081Cu);
inline constexpr Result tooManyOperations = Result(0x8876081Du);
inline constexpr Result conflictingTextureFilter = Result(0x8876081Eu);
inline constexpr Result unsupportedFactorValue = Result(0x8876081Fu);
inline constexpr Result conflictingRenderState = Result(0x88760821u);
inline constexpr Result unsupportedTextureFilter = Result(0x88760822u);
inline constexpr Result conflictingTexturePalette = Result(0x88760826u);
inline constexpr Result driverInternalError = Result(0x88760827u);
inline constexpr Result notFound = Result(0x88760866u);
inline constexpr Result moreData = Result(0x88760867u);
// In Direct3D terms, deviceLost means the device cannot be reset yet, and deviceNotReset means it
// can be reset now.
inline constexpr Result deviceLost = Result(0x88760868u);
inline constexpr Result deviceNotReset = Result(0x88760869u);
inline constexpr Result notAvailable = Result(0x8876086Au);
inline constexpr Result invalidDevice = Result(0x8876086Bu);
inline constexpr Result invalidCall = Result(0x8876086Cu);
// The image services' answer for a file they cannot decode.
inline constexpr Result invalidData = Result(0x88760B59u);
} // namespace err

// Tests the sign rather than equality with ok, so okFalse passes.
inline bool succeeded(Result r) { return r >= 0; }
inline bool failed(Result r) { return r < 0; }

// The version number a caller passes when it asks for the graphics system.
inline constexpr std::uint32_t sdkVersion = 120;

// "Use the default" for sizes and mip level counts of the image services.
inline constexpr std::uint32_t useDefault = 0xFFFFFFFFu;

// Packs the first character into the lowest byte, so the code reads in order in little-endian
// memory: 'D', 'X', 'T', '1' gives 0x31545844.
constexpr std::uint32_t fourCc(char a, char b, char c, char d)
{
    // Each char goes through std::uint8_t first. Where char is signed, a value such as 0x80 would
    // otherwise extend to 0xFFFFFF80 and overwrite the other three bytes.
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// Names list the channels from the highest bits to the lowest, so a8r8g8b8 is the word 0xAARRGGBB.
// The four-character codes are very large numbers, so a Format cannot index a table directly.
enum class Format : std::uint32_t
{
    unknown = 0,
    r8g8b8 = 20,
    a8r8g8b8 = 21,
    x8r8g8b8 = 22,
    r5g6b5 = 23,
    x1r5g5b5 = 24,
    a1r5g5b5 = 25,
    a4r4g4b4 = 26,
    r3g3b2 = 27,
    a8 = 28,
    a8r3g3b2 = 29,
    x4r4g4b4 = 30,
    a8p8 = 40,
    p8 = 41,
    l8 = 50,
    a8l8 = 51,
    a4l4 = 52,
    v8u8 = 60,
    l6v5u5 = 61,
    x8l8v8u8 = 62,
    q8w8v8u8 = 63,
    v16u16 = 64,
    w11v11u10 = 65,
    uyvy = fourCc('U', 'Y', 'V', 'Y'),
    yuy2 = fourCc('Y', 'U', 'Y', '2'),
    dxt1 = fourCc('D', 'X', 'T', '1'),
    dxt2 = fourCc('D', 'X', 'T', '2'),
    dxt3 = fourCc('D', 'X', 'T', '3'),
    dxt4 = fourCc('D', 'X', 'T', '4'),
    dxt5 = fourCc('D', 'X', 'T', '5'),
    d16Lockable = 70,
    d32 = 71,
    d15s1 = 73,
    d24s8 = 75,
    d24x8 = 77,
    d24x4s4 = 79,
    d16 = 80,
    // Not a texel format: it marks the contents of a vertex buffer, and bitsPerPixel gives 0 for
    // it.
    vertexData = 100,
    // The index formats do have a size in bitsPerPixel, 16 or 32, which is the width of one index.
    index16 = 101,
    index32 = 102
};

// Bits per texel of the formats textures and surfaces can hold here; 0 for the rest.
std::uint32_t bitsPerPixel(Format format);
// Returns a string literal, never null, which the caller must not free. A format without a name
// here gives "other", so the text does not identify each format.
const char* formatName(Format format);

enum class RenderState : std::uint32_t
{
    zEnable = 7,
    fillMode = 8,
    shadeMode = 9,
    linePattern = 10,
    zWriteEnable = 14,
    alphaTestEnable = 15,
    lastPixel = 16,
    srcBlend = 19,
    destBlend = 20,
    cullMode = 22,
    zFunc = 23,
    alphaRef = 24,
    alphaFunc = 25,
    ditherEnable = 26,
    alphaBlendEnable = 27,
    fogEnable = 28,
    specularEnable = 29,
    zVisible = 30,
    fogColour = 34,
    fogTableMode = 35,
    // In Direct3D the fog start, end and density travel as the bits of a float in the 32-bit
    // value, not as a converted integer: 1.0f is passed as 0x3F800000.
    fogStart = 36,
    fogEnd = 37,
    fogDensity = 38,
    edgeAntialias = 40,
    zBias = 47,
    rangeFogEnable = 48,
    stencilEnable = 52,
    stencilFail = 53,
    stencilZFail = 54,
    stencilPass = 55,
    stencilFunc = 56,
    stencilRef = 57,
    stencilMask = 58,
    stencilWriteMask = 59,
    // The constant colour that textureArg::factor reads and whose alpha
    // textureOp::blendFactorAlpha uses.
    textureFactor = 60,
    // The wrap states of the other seven texture coordinate sets follow without names, up to 135,
    // just before clipping.
    wrap0 = 128,
    clipping = 136,
    lighting = 137,
    ambient = 139,
    fogVertexMode = 140,
    colourVertex = 141,
    localViewer = 142,
    normalizeNormals = 143,
    diffuseMaterialSource = 145,
    specularMaterialSource = 146,
    ambientMaterialSource = 147,
    emissiveMaterialSource = 148,
    vertexBlend = 151,
    clipPlaneEnable = 152,
    softwareVertexProcessing = 153,
    pointSize = 154,
    pointSizeMin = 155,
    pointSpriteEnable = 156,
    pointScaleEnable = 157,
    pointScaleA = 158,
    pointScaleB = 159,
    pointScaleC = 160,
    multiSampleAntialias = 161,
    multiSampleMask = 162,
    patchEdgeStyle = 163,
    patchSegments = 164,
    pointSizeMax = 166,
    indexedVertexBlendEnable = 167,
    // A mask with one bit per channel in Direct3D: 1 red, 2 green, 4 blue, 8 alpha, so 7 leaves
    // the stored alpha untouched.
    colourWriteEnable = 168,
    tweenFactor = 170,
    blendOp = 171
};
// A table size for indexing by state number, not the number of states: the highest one named above
// is 171. It must stay above the highest value in use.
inline constexpr std::uint32_t renderStateCount = 256;

enum class StageState : std::uint32_t
{
    colourOp = 1,
    colourArg1 = 2,
    colourArg2 = 3,
    alphaOp = 4,
    alphaArg1 = 5,
    alphaArg2 = 6,
    bumpEnvMat00 = 7,
    bumpEnvMat01 = 8,
    bumpEnvMat10 = 9,
    bumpEnvMat11 = 10,
    texCoordIndex = 11,
    addressU = 13,
    addressV = 14,
    borderColour = 15,
    magFilter = 16,
    minFilter = 17,
    mipFilter = 18,
    mipMapLodBias = 19,
    maxMipLevel = 20,
    maxAnisotropy = 21,
    bumpEnvLScale = 22,
    bumpEnvLOffset = 23,
    textureTransformFlags = 24,
    addressW = 25,
    // The third operand, read by the operations that take three, multiplyAdd and lerp.
    colourArg0 = 26,
    alphaArg0 = 27,
    resultArg = 28
};
// The highest stage state, 28, plus one, so an array of this length can be indexed by the value
// itself. Slots 0 and 12 have no name. A state added past 28 needs this raised with it.
inline constexpr std::uint32_t stageStateCount = 29;
// Stages run from 0 to 7, which matches the eight texture matrices and the limit of eight
// coordinate sets in vertexSize.
inline constexpr std::uint32_t maxStages = 8;

enum class TransformState : std::uint32_t
{
    view = 2,
    projection = 3,
    texture0 = 16,
    texture1 = 17,
    texture2 = 18,
    texture3 = 19,
    texture4 = 20,
    texture5 = 21,
    texture6 = 22,
    texture7 = 23,
    world = 256,
    world1 = 257,
    world2 = 258,
    world3 = 259
};
// worldMatrix(0) is world and worldMatrix(3) is world3. A higher index still makes a valid enum
// value, only one without a name.
constexpr TransformState worldMatrix(std::uint32_t index) { return TransformState(256 + index); }
// Stage 7 gives 23, texture7. Stage 8 would give 24, which is no named transform, so the stage has
// to stay below maxStages.
constexpr TransformState textureMatrix(std::uint32_t stage) { return TransformState(16 + stage); }

// The type decides how many vertices a primitive count needs: 10 triangles take 30 as a list but
// 12 as a strip or fan.
enum class PrimitiveType : std::uint32_t
{
    pointList = 1,
    lineList = 2,
    lineStrip = 3,
    triangleList = 4,
    triangleStrip = 5,
    triangleFan = 6
};

// In Direct3D, resources in the default pool must be released before a device reset and made again
// after it, while managed and system memory ones survive.
enum class Pool : std::uint32_t
{
    defaultPool = 0,
    managed = 1,
    systemMemory = 2
};

enum class ResourceType : std::uint32_t
{
    surface = 1,
    volume = 2,
    texture = 3,
    volumeTexture = 4,
    cubeTexture = 5,
    vertexBuffer = 6,
    indexBuffer = 7
};

enum class DeviceType : std::uint32_t
{
    hal = 1,
    reference = 2,
    software = 3
};

// There is no value 0, so a zeroed record would name no swap effect; PresentParameters starts at
// discard. With discard, the back buffer's contents cannot be relied on after a present.
enum class SwapEffect : std::uint32_t
{
    discard = 1,
    flip = 2,
    copy = 3,
    copyVSync = 4
};

enum class LightType : std::uint32_t
{
    point = 1,
    spot = 2,
    directional = 3
};

enum class BackBufferType : std::uint32_t
{
    mono = 0
};

// Values of render states and texture-stage states, and flag sets.
namespace zBuffer { enum : std::uint32_t { off = 0, on = 1, useW = 2 }; }
namespace fill { enum : std::uint32_t { point = 1, wireframe = 2, solid = 3 }; }
namespace shade { enum : std::uint32_t { flat = 1, gouraud = 2, phong = 3 }; }
namespace cull { enum : std::uint32_t { none = 1, clockwise = 2, counterClockwise = 3 }; }
namespace cmp
{
// Numbered from 1 so that a function's bit in cmpCaps is 1 << (value - 1): lessEqual is 4 and its
// bit is 0x8.
enum : std::uint32_t { never = 1, less = 2, equal = 3, lessEqual = 4, greater = 5, notEqual = 6, greaterEqual = 7, always = 8 };
}
namespace blend
{
enum : std::uint32_t
{
    zero = 1,
    one = 2,
    srcColour = 3,
    invSrcColour = 4,
    srcAlpha = 5,
    invSrcAlpha = 6,
    destAlpha = 7,
    invDestAlpha = 8,
    destColour = 9,
    invDestColour = 10,
    srcAlphaSat = 11,
    // In Direct3D these two, set as the source factor, choose the destination factor as well. They
    // have no bit in blendCaps.
    bothSrcAlpha = 12,
    bothInvSrcAlpha = 13
};
}
namespace blendOp { enum : std::uint32_t { add = 1, subtract = 2, revSubtract = 3, min = 4, max = 5 }; }
namespace fog { enum : std::uint32_t { none = 0, exp = 1, exp2 = 2, linear = 3 }; }
namespace materialSource { enum : std::uint32_t { material = 0, colour1 = 1, colour2 = 2 }; }
namespace vertexBlend { enum : std::uint32_t { disable = 0, weights1 = 1, weights2 = 2, weights3 = 3, weights0 = 256 }; }
namespace textureOp
{
// Values start at 1 because textureOpCap shifts by the value less one: modulate, 4, gives 0x8.
// Passing 0 would shift by far more than 31 bits, which is undefined. In Direct3D a disabled stage
// also ends the chain, so the stages after it have no effect.
enum : std::uint32_t
{
    disable = 1,
    selectArg1 = 2,
    selectArg2 = 3,
    modulate = 4,
    modulate2x = 5,
    modulate4x = 6,
    add = 7,
    addSigned = 8,
    addSigned2x = 9,
    subtract = 10,
    addSmooth = 11,
    blendDiffuseAlpha = 12,
    blendTextureAlpha = 13,
    blendFactorAlpha = 14,
    blendTextureAlphaPm = 15,
    blendCurrentAlpha = 16,
    premodulate = 17,
    modulateAlphaAddColour = 18,
    modulateColourAddAlpha = 19,
    modulateInvAlphaAddColour = 20,
    modulateInvColourAddAlpha = 21,
    bumpEnvMap = 22,
    bumpEnvMapLuminance = 23,
    dotProduct3 = 24,
    multiplyAdd = 25,
    lerp = 26
};
}
namespace textureArg
{
// The low four bits choose the source and the two high flags modify it, so they combine: texture |
// complement | alphaReplicate is 0x32, and masking with selectMask gives back 2. A plain
// comparison with texture fails once a modifier is set.
enum : std::uint32_t
{
    diffuse = 0,
    current = 1,
    texture = 2,
    factor = 3,
    specular = 4,
    temp = 5,
    selectMask = 0x0F,
    complement = 0x10,
    alphaReplicate = 0x20
};
}
namespace address { enum : std::uint32_t { wrap = 1, mirror = 2, clamp = 3, border = 4, mirrorOnce = 5 }; }
namespace filter { enum : std::uint32_t { none = 0, point = 1, linear = 2, anisotropic = 3 }; }
namespace transformFlags { enum : std::uint32_t { disable = 0, count1 = 1, count2 = 2, count3 = 3, count4 = 4, projected = 256 }; }
namespace texCoordIndex
{
// The upper half chooses generated coordinates and the lower half keeps a coordinate set number,
// so 0x20001 means camera-space position together with set 1.
enum : std::uint32_t
{
    passThrough = 0,
    cameraSpaceNormal = 0x10000,
    cameraSpacePosition = 0x20000,
    cameraSpaceReflection = 0x30000
};
}

// Vertex format bits. The layout of a vertex follows the bits in this order: position
// (3 floats, 4 with rhw, plus 1 to 5 blend weights), normal, point size, diffuse, specular,
// then the texture coordinate sets (2 floats each).
namespace fvf
{
// The position values are codes within positionMask, not separate flags: xyzB1 (0x006) has the
// bits of both xyz and xyzRhw. Mask first and then compare; testing f & xyz alone would also
// accept other layouts.
enum : std::uint32_t
{
    positionMask = 0x00E,
    xyz = 0x002,
    xyzRhw = 0x004,
    xyzB1 = 0x006,
    xyzB2 = 0x008,
    xyzB3 = 0x00A,
    xyzB4 = 0x00C,
    xyzB5 = 0x00E,
    normal = 0x010,
    pointSize = 0x020,
    diffuse = 0x040,
    specular = 0x080,
    // Holds a count, not one bit per set: (0x200 & 0xF00) >> 8 is 2 sets. Combining tex1 with tex2
    // therefore means three sets. The field can hold 15, but vertexSize refuses more than 8.
    texCountMask = 0xF00,
    texCountShift = 8,
    tex0 = 0x000,
    tex1 = 0x100,
    tex2 = 0x200
};
}
// Bytes per vertex of a vertex format; 0 when the format is not one this layer draws.
std::uint32_t vertexSize(std::uint32_t vertexFormat);

namespace usage
{
enum : std::uint32_t
{
    renderTarget = 0x1,
    depthStencil = 0x2,
    writeOnly = 0x8,
    softwareProcessing = 0x10,
    doNotClip = 0x20,
    points = 0x40,
    dynamic = 0x200
};
}
namespace lock
{
// In Direct3D, discard gives up the old contents, so the caller must write whatever it needs
// again, and noOverwrite is the caller's promise to leave data already used by draws alone.
enum : std::uint32_t { readOnly = 0x10, noSysLock = 0x800, noOverwrite = 0x1000, discard = 0x2000, noDirtyUpdate = 0x8000 };
}
namespace clear { enum : std::uint32_t { target = 0x1, zBuffer = 0x2, stencil = 0x4 }; }
namespace create
{
// Direct3D expects one choice among software, hardware and mixed vertex processing; the other bits
// add to it. For example 0x84 is mixed plus multithreaded.
enum : std::uint32_t
{
    fpuPreserve = 0x02,
    multithreaded = 0x04,
    pureDevice = 0x10,
    softwareVertexProcessing = 0x20,
    hardwareVertexProcessing = 0x40,
    mixedVertexProcessing = 0x80
};
}
namespace cursorUpdate { enum : std::uint32_t { immediate = 1 }; }
namespace gammaFlags { enum : std::uint32_t { noCalibration = 0, calibrate = 1 }; }

// Capability bits.
namespace caps2 { enum : std::uint32_t { fullScreenGamma = 0x20000, canRenderWindowed = 0x80000, canManageResource = 0x10000000, dynamicTextures = 0x20000000 }; }
namespace cursorCaps { enum : std::uint32_t { colour = 0x1, lowRes = 0x2 }; }
namespace primitiveMiscCaps
{
enum : std::uint32_t { maskZ = 0x2, cullNone = 0x10, cullClockwise = 0x20, cullCounterClockwise = 0x40, colourWriteEnable = 0x80, clipTlVerts = 0x200, blendOp = 0x800 };
}
namespace rasterCaps
{
enum : std::uint32_t { dither = 0x1, zTest = 0x10, fogVertex = 0x80, fogTable = 0x100, mipMapLodBias = 0x2000, zBias = 0x4000, fogRange = 0x10000, wFog = 0x100000, zFog = 0x200000 };
}
namespace cmpCaps
{
enum : std::uint32_t { never = 0x1, less = 0x2, equal = 0x4, lessEqual = 0x8, greater = 0x10, notEqual = 0x20, greaterEqual = 0x40, always = 0x80 };
}
namespace blendCaps
{
// Each bit is 1 << (factor - 1) of the value in blend: srcAlpha is 5 and its bit is 0x10.
enum : std::uint32_t
{
    zero = 0x1, one = 0x2, srcColour = 0x4, invSrcColour = 0x8, srcAlpha = 0x10, invSrcAlpha = 0x20,
    destAlpha = 0x40, invDestAlpha = 0x80, destColour = 0x100, invDestColour = 0x200, srcAlphaSat = 0x400
};
}
namespace shadeCaps { enum : std::uint32_t { colourGouraudRgb = 0x8, specularGouraudRgb = 0x200, alphaGouraudBlend = 0x4000, fogGouraud = 0x80000 }; }
namespace textureCaps
{
// The bits pow2 and squareOnly state limits rather than abilities: when set, texture sizes are
// restricted.
enum : std::uint32_t { perspective = 0x1, pow2 = 0x2, alpha = 0x4, squareOnly = 0x20, projected = 0x400, cubeMap = 0x800, mipMap = 0x4000 };
}
namespace filterCaps
{
// One byte for each use: minification from bit 8, mip selection from bit 16, magnification from
// bit 24. Within a byte, point is the first bit and linear the second.
enum : std::uint32_t
{
    minPoint = 0x100, minLinear = 0x200, mipPoint = 0x10000, mipLinear = 0x20000, magPoint = 0x1000000, magLinear = 0x2000000
};
}
namespace addressCaps { enum : std::uint32_t { wrap = 0x1, mirror = 0x2, clamp = 0x4, border = 0x8, independentUv = 0x10 }; }
// Texture operation capability of an operation: 1 << (operation - 1).
constexpr std::uint32_t textureOpCap(std::uint32_t operation) { return 1u << (operation - 1); }
namespace fvfCaps { enum : std::uint32_t { texCoordCountMask = 0xFFFF, doNotStripElements = 0x80000 }; }
namespace vertexProcessingCaps { enum : std::uint32_t { texGen = 0x1, materialSource7 = 0x2, directionalLights = 0x8, positionalLights = 0x10, localViewer = 0x20 }; }

// A limit or capability word left at zero reads as not supported, so a new field is harmless until
// the device fills it. Test a word with the namespace of its kind, for example textureOpCaps &
// textureOpCap(textureOp::modulate).
struct Caps
{
    DeviceType deviceType = DeviceType::hal;
    std::uint32_t adapterOrdinal = 0;
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t caps3 = 0;
    std::uint32_t presentationIntervals = 0;
    std::uint32_t cursorCaps = 0;
    std::uint32_t devCaps = 0;
    std::uint32_t primitiveMiscCaps = 0;
    std::uint32_t rasterCaps = 0;
    // Uses the bits of cmpCaps, as does alphaCmpCaps below.
    std::uint32_t zCmpCaps = 0;
    std::uint32_t srcBlendCaps = 0;
    std::uint32_t destBlendCaps = 0;
    std::uint32_t alphaCmpCaps = 0;
    std::uint32_t shadeCaps = 0;
    std::uint32_t textureCaps = 0;
    std::uint32_t textureFilterCaps = 0;
    std::uint32_t cubeTextureFilterCaps = 0;
    std::uint32_t volumeTextureFilterCaps = 0;
    std::uint32_t textureAddressCaps = 0;
    std::uint32_t volumeTextureAddressCaps = 0;
    std::uint32_t lineCaps = 0;
    // createTextureFromFile cuts the requested size to this width and the height below.
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t maxVolumeExtent = 0;
    std::uint32_t maxTextureRepeat = 0;
    std::uint32_t maxTextureAspectRatio = 0;
    std::uint32_t maxAnisotropy = 0;
    float maxVertexW = 0.0f;
    float guardBandLeft = 0.0f;
    float guardBandTop = 0.0f;
    float guardBandRight = 0.0f;
    float guardBandBottom = 0.0f;
    float extentsAdjust = 0.0f;
    std::uint32_t stencilCaps = 0;
    // The low 16 bits are a number of coordinate sets, with flags above them: 0x80008 means 8 sets
    // and doNotStripElements.
    std::uint32_t fvfCaps = 0;
    std::uint32_t textureOpCaps = 0;
    // Counts stages, while the next field counts textures bound at once. The two can differ,
    // because a stage can combine colours without sampling a texture.
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t vertexProcessingCaps = 0;
    std::uint32_t maxActiveLights = 0;
    std::uint32_t maxUserClipPlanes = 0;
    std::uint32_t maxVertexBlendMatrices = 0;
    std::uint32_t maxVertexBlendMatrixIndex = 0;
    float maxPointSize = 0.0f;
    std::uint32_t maxPrimitiveCount = 0;
    std::uint32_t maxVertexIndex = 0;
    std::uint32_t maxStreams = 0;
    std::uint32_t maxStreamStride = 0;
    std::uint32_t vertexShaderVersion = 0;
    std::uint32_t maxVertexShaderConst = 0;
    std::uint32_t pixelShaderVersion = 0;
    float maxPixelShaderValue = 0.0f;
};
std::ostream& operator<<(std::ostream& out, const Caps& caps);

// Opaque window handle: the SDL_Window* of the game window (platform/window), or null for a
// device without a window (tests and tools).
using WindowHandle = void*;

// Read and written by device creation: a windowed caller may leave the back buffer size at 0 and
// find the window's size here afterwards, so the record must be modifiable.
struct PresentParameters
{
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::unknown;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    SwapEffect swapEffect = SwapEffect::discard;
    WindowHandle deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    // Matters only when enableAutoDepthStencil is set.
    Format autoDepthStencilFormat = Format::unknown;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRate = 0;
    std::uint32_t presentationInterval = 0;
};

struct CreationParameters
{
    std::uint32_t adapterOrdinal = 0;
    DeviceType deviceType = DeviceType::hal;
    WindowHandle focusWindow = nullptr;
    std::uint32_t behaviourFlags = 0;
};

struct Matrix
{
    // Indexed as row, then column. With row vectors a translation sits in m[3][0] to m[3][2].
    // There is no default value, so a plain local Matrix holds garbage until it is filled;
    // Matrix{} gives zeros.
    float m[4][4];

    static Matrix identity();
    bool operator==(const Matrix& other) const;
};
// With row vectors the left operand applies first, so world * view * projection takes a point from
// model space to clip space. Swapping the operands generally changes the result.
Matrix operator*(const Matrix& a, const Matrix& b);
std::ostream& operator<<(std::ostream& out, const Matrix& matrix);

struct Viewport
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Depth 0 to 1 maps onto minZ to maxZ: with 0.5 and 1.0, a depth of 0.5 becomes 0.75.
    float minZ = 0.0f;
    float maxZ = 1.0f;
};
std::ostream& operator<<(std::ostream& out, const Viewport& viewport);

// Channels run red, green, blue, alpha here, unlike the packed Colour, which has alpha on top, so
// converting needs each channel placed by name.
struct ColourValue
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// 68 bytes, in this order: the renderer writes it to its files as one block.
struct Material
{
    ColourValue diffuse;
    ColourValue ambient;
    ColourValue specular;
    ColourValue emissive;
    float power = 0.0f;
};
// Four colours of 16 bytes and one float make 68. This catches an added field or padding, but not
// two colours swapped, which would change the stored layout at the same size.
static_assert(sizeof(Material) == 68);

// In Direct3D the type decides which fields count: a directional light ignores position, range and
// attenuation, and only a spot light uses falloff, theta and phi.
struct Light
{
    LightType type = LightType::directional;
    ColourValue diffuse;
    ColourValue specular;
    ColourValue ambient;
    Vector3 position;
    Vector3 direction;
    float range = 0.0f;
    float falloff = 0.0f;
    // Direct3D divides the light by attenuation0 + attenuation1 * d + attenuation2 * d * d at
    // distance d. With 1, 0 and 0.25, a point at distance 2 gets 1 / 2 of it. A point or spot
    // light needs at least one of the three above zero.
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    // The inner and outer cone angles in radians, measured across the whole cone, with theta no
    // larger than phi.
    float theta = 0.0f;
    float phi = 0.0f;
};

// Right and bottom lie just outside the area, so left 10 and right 20 cover 10 columns.
struct Rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct Point
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Texel x of row y starts at bits + y * pitch + x * bytes per texel, with pitch in bytes. The
// pointer is for use only until the matching unlock.
struct LockedRect
{
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc
{
    Format format = Format::unknown;
    ResourceType type = ResourceType::surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::defaultPool;
    std::uint32_t size = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct VertexBufferDesc
{
    Format format = Format::vertexData;
    ResourceType type = ResourceType::vertexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::defaultPool;
    // In bytes, so the vertex count is size / vertexSize(fvf): 3200 bytes of 32-byte vertices hold
    // 100.
    std::uint32_t size = 0;
    std::uint32_t fvf = 0;
};

struct IndexBufferDesc
{
    // Sets the width of one index: 600 bytes hold 300 indices as index16 but 150 as index32.
    Format format = Format::index16;
    ResourceType type = ResourceType::indexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::defaultPool;
    std::uint32_t size = 0;
};

// Three ramps of 256 entries, red, then green, then blue; 0 to 65535.
struct GammaRamp
{
    // The arrays have no default values, so all 768 entries must be written before use. A ramp
    // that changes nothing is i * 257, which takes 255 to exactly 65535.
    std::uint16_t red[256];
    std::uint16_t green[256];
    std::uint16_t blue[256];
};

// A colour as 0xAARRGGBB; in memory its bytes are blue, green, red, alpha.
using Colour = std::uint32_t;
// Alpha comes first: argb(255, 51, 128, 204) is 0xFF3380CC. Arguments are cut to their low 8 bits,
// not clamped, so 256 becomes 0.
constexpr Colour argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

} // namespace platform::gfx
