/*
 * Generates GLSL that reproduces fixed-function texture stages, specular, fog and pretransformed
 * vertices, and builds OpenGL programs from it. A ProgramKey holds the choices that shape the
 * source text and can serve as a hash map key, while changing values such as the fog colour stay
 * uniforms. buildProgram writes the sources, compiles and links them, then looks up the uniform
 * locations. buildPresentProgram makes a separate program that passes a picture through a colour
 * ramp. A current OpenGL context is needed for the building functions, but not for writing the
 * source text.
 */
#include "platform/gfx/impl/program.hpp"

#include "platform/gfx/impl/gl.hpp"

#include <cstdio>
#include <cstring>

namespace platform::gfx
{

// Compares raw bytes, including any padding and the stages beyond stageCount. Whoever fills a key
// must give those bytes a fixed value, or equal settings count as different programs.
bool ProgramKey::operator==(const ProgramKey& other) const
{
    return std::memcmp(this, &other, sizeof(ProgramKey)) == 0;
}

// Mixes in the same bytes that operator== compares, by xor and multiply, so that equal keys have
// equal hashes.
std::size_t ProgramKeyHash::operator()(const ProgramKey& key) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(&key);
    std::size_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof(ProgramKey); ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

namespace
{
std::string stageName(const char* base, std::uint32_t stage)
{
    std::string name(base);
    name += std::to_string(stage);
    return name;
}

// Writes the GLSL expression, a vec4, for one stage argument. Selectors without a case of their
// own read as current.
std::string argument(std::uint8_t arg, std::uint32_t stage)
{
    std::string value;
    switch (arg & textureArg::selectMask)
    {
    case textureArg::diffuse:
        value = "diffuse";
        break;
    case textureArg::texture:
        value = stageName("t", stage);
        break;
    case textureArg::factor:
        value = "tfactor";
        break;
    case textureArg::specular:
        value = "specular";
        break;
    case textureArg::temp:
        value = "temp";
        break;
    default:
        value = "current";
        break;
    }
    // Replication comes before the complement, so with both flags the texture of stage 1 becomes
    // (vec4(1.0) - vec4(t1.a)).
    if (arg & textureArg::alphaReplicate)
        value = "vec4(" + value + ".a)";
    if (arg & textureArg::complement)
        value = "(vec4(1.0) - " + value + ")";
    return value;
}

// The operation on arguments named p0, p1, p2 (vec4), taking component c (".rgb" or ".a").
std::string operation(std::uint8_t op, const std::string& c, std::uint32_t stage, bool alpha)
{
    // The expressions only name p0, p1 and p2; fragmentSource must have assigned them just before.
    // Results carry no outer brackets, so they are fit to stand only as a whole right-hand side.
    const std::string a0 = "p0" + c;
    const std::string a1 = "p1" + c;
    const std::string a2 = "p2" + c;
    const std::string tex = stageName("t", stage);
    switch (op)
    {
    case textureOp::selectArg1: return a1;
    case textureOp::selectArg2: return a2;
    case textureOp::modulate: return a1 + " * " + a2;
    case textureOp::modulate2x: return a1 + " * " + a2 + " * 2.0";
    case textureOp::modulate4x: return a1 + " * " + a2 + " * 4.0";
    case textureOp::add: return a1 + " + " + a2;
    case textureOp::addSigned: return a1 + " + " + a2 + " - 0.5";
    case textureOp::addSigned2x: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case textureOp::subtract: return a1 + " - " + a2;
    case textureOp::addSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // mix gives its second operand at weight 1, so argument 1 shows fully where the weight is 1
    // and argument 2 where it is 0.
    case textureOp::blendDiffuseAlpha: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case textureOp::blendTextureAlpha: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case textureOp::blendFactorAlpha: return "mix(" + a2 + ", " + a1 + ", tfactor.a)";
    case textureOp::blendTextureAlphaPm: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case textureOp::blendCurrentAlpha: return "mix(" + a2 + ", " + a1 + ", current.a)";
    // This operation and the next three mix colour with alpha and exist only for colour; in the
    // alpha half they pass argument 1 on.
    case textureOp::modulateAlphaAddColour: return alpha ? a1 : "p1.rgb + p1.a * p2.rgb";
    case textureOp::modulateColourAddAlpha: return alpha ? a1 : "p1.rgb * p2.rgb + p1.a";
    case textureOp::modulateInvAlphaAddColour: return alpha ? a1 : "(1.0 - p1.a) * p2.rgb + p1.rgb";
    case textureOp::modulateInvColourAddAlpha: return alpha ? a1 : "(1.0 - p1.rgb) * p2.rgb + p1.a";
    case textureOp::bumpEnvMap:
    // The bump operations leave the current value unchanged.
    case textureOp::bumpEnvMapLuminance: return "current" + c;
    case textureOp::dotProduct3:
        // Maps 0..1 to -1..1 on both sides: two vectors (0.5, 0.5, 1.0) give 4 * 0.25 = 1. The
        // colour form spreads that one number over three channels.
        return alpha ? "4.0 * dot(p1.rgb - 0.5, p2.rgb - 0.5)" : "vec3(4.0 * dot(p1.rgb - 0.5, p2.rgb - 0.5))";
    case textureOp::multiplyAdd: return a0 + " + " + a1 + " * " + a2;
    case textureOp::lerp: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    case textureOp::premodulate:
    default: return a1;
    }
}

// Returns 0 on failure, with the driver's log and the whole source in the message, as generated
// text can't be looked up elsewhere.
unsigned compile(GLenum kind, const std::string& source, std::string* pError)
{
    const unsigned shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint okay = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &okay);
    if (!okay)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *pError = std::string("shader does not compile: ") + log + "\n" + source;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes over both shaders and deletes them whether or not linking succeeds, so callers must not
// use them afterwards. With vertex 0 the program has only a fragment shader, and OpenGL's fixed
// vertex processing feeds it.
unsigned link(unsigned vertex, unsigned fragment, std::string* pError)
{
    const unsigned program = glCreateProgram();
    if (vertex)
        glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Takes effect only at the next link, so it has to come before glLinkProgram. Vertex data for
    // specularIn must be supplied at attribute 7; programs without that attribute are unaffected.
    glBindAttribLocation(program, 7, "specularIn");
    glLinkProgram(program);
    // An attached shader is only marked here and goes away with the program.
    if (vertex)
        glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint okay = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &okay);
    if (!okay)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *pError = std::string("program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
} // namespace

std::string fragmentSource(const ProgramKey& key)
{
    std::string s = "#version 120\n";
    for (std::uint32_t i = 0; i < key.stageCount; ++i)
        s += "uniform sampler2D s" + std::to_string(i) + ";\n";
    s += "uniform vec4 tfactor;\nuniform vec4 fogColour;\nuniform vec3 fogParameters;\n"
         "void main()\n{\n"
         "    vec4 diffuse = gl_Color;\n    vec4 specular = gl_SecondaryColor;\n"
         "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n    vec4 p0, p1, p2;\n    vec3 rc;\n    float ra;\n";
    for (std::uint32_t i = 0; i < key.stageCount; ++i)
    {
        const ProgramKey::Stage& st = key.stages[i];
        const std::string n = std::to_string(i);
        s += "    vec4 t" + n + " = texture2D(s" + n + ", gl_TexCoord[" + n + "].st);\n";
        s += "    p0 = " + argument(st.colourArg[0], i) + "; p1 = " + argument(st.colourArg[1], i) + "; p2 = " +
             argument(st.colourArg[2], i) + ";\n";
        // Kept in rc rather than written to current at once, because the alpha half may still need
        // the old current.
        s += "    rc = " + operation(st.colourOp, ".rgb", i, false) + ";\n";
        // The dot product fills alpha as well, whatever alphaOp says. It reuses the colour
        // arguments still held in p1 and p2.
        if (st.colourOp == textureOp::dotProduct3)
            s += "    ra = " + operation(st.colourOp, ".a", i, true) + ";\n";
        else if (st.alphaOp == textureOp::disable)
            s += "    ra = current.a;\n";
        else
        {
            s += "    p0 = " + argument(st.alphaArg[0], i) + "; p1 = " + argument(st.alphaArg[1], i) + "; p2 = " +
                 argument(st.alphaArg[2], i) + ";\n";
            s += "    ra = " + operation(st.alphaOp, ".a", i, true) + ";\n";
        }
        // A stage that writes to temp leaves current as it was for the next stage. Clamping after
        // each stage keeps a result such as modulate4x from carrying values above 1 onward.
        s += std::string("    ") + (st.resultArg == textureArg::temp ? "temp" : "current") +
             " = clamp(vec4(rc, ra), 0.0, 1.0);\n";
    }
    s += "    vec4 colour = current;\n";
    // Specular is added once, after the last stage, and leaves alpha alone.
    if (key.specular)
        s += "    colour.rgb = clamp(colour.rgb + specular.rgb, 0.0, 1.0);\n";
    // Each case declares f, the share of the unfogged colour that remains. Every nonzero kind
    // needs a case, as the mix below uses f.
    switch (key.fogKind)
    {
    case fog::linear:
        // With x = 10, y = 50 and a distance of 20, f is 30 / 40 = 0.75. Equal limits would divide
        // by zero, so they make a hard step instead.
        s += "    float span = fogParameters.y - fogParameters.x;\n"
             "    float f = span != 0.0 ? clamp((fogParameters.y - gl_FogFragCoord) / span, 0.0, 1.0)"
             " : (gl_FogFragCoord < fogParameters.y ? 1.0 : 0.0);\n";
        break;
    case fog::exp:
        s += "    float f = clamp(exp(-fogParameters.z * gl_FogFragCoord), 0.0, 1.0);\n";
        break;
    case fog::exp2:
        // At density 0.1 and distance 10 e is 1 and f about 0.37, the same as for exp; beyond that
        // this form falls faster.
        s += "    float e = fogParameters.z * gl_FogFragCoord;\n    float f = clamp(exp(-e * e), 0.0, 1.0);\n";
        break;
    case 4:
        // The factor arrives ready-made in the specular alpha, so no distance is used.
        s += "    float f = clamp(specular.a, 0.0, 1.0);\n";
        break;
    default:
        break;
    }
    if (key.fogKind != 0)
        s += "    colour.rgb = mix(fogColour.rgb, colour.rgb, f);\n";
    s += "    gl_FragColor = colour;\n}\n";
    return s;
}

// Positions are multiplied by w because the hardware divides by it again: the screen place stays
// as given, while w still serves perspective-correct interpolation. With targetScale.x = 2 / 640,
// x = 319.5 lands at 0, the middle. An rhw of 0 is taken as w = 1, and w also serves as the fog
// distance.
std::string pretransformedVertexSource(const ProgramKey& key)
{
    // Screen pixels to clip space: pixel centres at integers, y down, depth as given, w = 1/rhw.
    // Rows shift 1/256 pixel short of half a pixel, so that whole-row edges keep Direct3D's
    // top-left rule through the flip (see applyProjection).
    std::string s = "#version 120\nuniform vec2 targetScale;\nattribute vec4 specularIn;\n"
                    "void main()\n{\n"
                    "    float w = gl_Vertex.w != 0.0 ? 1.0 / gl_Vertex.w : 1.0;\n"
                    "    vec2 ndc = vec2((gl_Vertex.x + 0.5) * targetScale.x - 1.0, 1.0 - (gl_Vertex.y + 0.5 - 1.0 / 256.0) * targetScale.y);\n"
                    "    gl_Position = vec4(ndc * w, gl_Vertex.z * w, w);\n"
                    "    gl_FrontColor = gl_Color;\n    gl_BackColor = gl_Color;\n"
                    "    gl_FrontSecondaryColor = specularIn;\n    gl_BackSecondaryColor = specularIn;\n"
                    "    gl_FogFragCoord = w;\n";
    // Needed because a vertex shader replaces the fixed texture matrix step as well.
    for (std::uint32_t i = 0; i < key.stageCount; ++i)
    {
        const std::string n = std::to_string(i);
        s += "    gl_TexCoord[" + n + "] = gl_TextureMatrix[" + n + "] * gl_MultiTexCoord" + n + ";\n";
    }
    s += "}\n";
    return s;
}

// On failure the result comes back without a program and pError holds the reason. On success the
// new program is left in use, so code that tracks the current program has to take account of it.
GlProgram buildProgram(const ProgramKey& key, std::string* pError)
{
    GlProgram result;
    unsigned vertex = 0;
    if (key.pretransformed)
    {
        vertex = compile(GL_VERTEX_SHADER, pretransformedVertexSource(key), pError);
        if (!vertex)
            return result;
    }
    const unsigned fragment = compile(GL_FRAGMENT_SHADER, fragmentSource(key), pError);
    if (!fragment)
    {
        // link hasn't run yet, so the vertex shader still belongs to this function.
        if (vertex)
            glDeleteShader(vertex);
        return result;
    }
    result.program = link(vertex, fragment, pError);
    if (!result.program)
        return result;
    glUseProgram(result.program);
    // Sampler i reads texture unit i. The program keeps these values, so they are set once. A
    // location is -1 when the compiler dropped a sampler whose result nothing uses.
    for (std::uint32_t i = 0; i < key.stageCount; ++i)
    {
        const int location = glGetUniformLocation(result.program, stageName("s", i).c_str());
        if (location >= 0)
            glUniform1i(location, int(i));
    }
    // Locations may be -1, for instance targetScale without a pretransformed vertex shader; OpenGL
    // ignores a glUniform call with -1.
    result.textureFactor = glGetUniformLocation(result.program, "tfactor");
    result.fogColour = glGetUniformLocation(result.program, "fogColour");
    result.fogParameters = glGetUniformLocation(result.program, "fogParameters");
    result.targetScale = glGetUniformLocation(result.program, "targetScale");
    return result;
}

// Vertices must already be in clip space, since the vertex shader passes them on unchanged.
// Looking up the ramp at (c + 0.5) / 256 hits the centre of an entry, so neighbours don't blend
// in: 255 reads at 255.5 / 256.
unsigned buildPresentProgram(std::string* pError)
{
    const char* vertexText = "#version 120\nvarying vec2 uv;\n"
                             "void main()\n{\n    gl_Position = gl_Vertex;\n    uv = gl_MultiTexCoord0.st;\n}\n";
    // The ramp texture holds 256 entries per channel; a channel value picks its entry.
    const char* fragmentText =
        "#version 120\nuniform sampler2D image;\nuniform sampler2D ramp;\nvarying vec2 uv;\n"
        "void main()\n{\n    vec3 c = floor(texture2D(image, uv).rgb * 255.0 + 0.5);\n"
        "    vec3 x = (c + 0.5) / 256.0;\n"
        "    gl_FragColor = vec4(texture2D(ramp, vec2(x.r, 0.5)).r, texture2D(ramp, vec2(x.g, 0.5)).g,"
        " texture2D(ramp, vec2(x.b, 0.5)).b, 1.0);\n}\n";
    const unsigned vertex = compile(GL_VERTEX_SHADER, vertexText, pError);
    if (!vertex)
        return 0;
    const unsigned fragment = compile(GL_FRAGMENT_SHADER, fragmentText, pError);
    if (!fragment)
        return 0;
    const unsigned program = link(vertex, fragment, pError);
    if (!program)
        return 0;
    // glUniform1i acts on the program in use, so it is bound for the two calls. The picture
    // belongs on texture unit 0 and the ramp on unit 1.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1i(glGetUniformLocation(program, "ramp"), 1);
    // Unlike buildProgram, this leaves no program in use.
    glUseProgram(0);
    return program;
}

} // namespace platform::gfx
