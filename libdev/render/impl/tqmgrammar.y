/* The grammar of mesh description files. Each construct's value is a newly allocated record or
   list that the enclosing construct takes over; the checks of the format are made as the
   constructs complete and go to the reader state's error, warning and hint sinks. */

%define api.pure full
%define api.prefix {tqm}
%define api.token.prefix {TQM_}
%define parse.error custom
%expect 0
%param {TqmReaderState& state} {void* scanner}

%code requires {
#include "render/tqmfile.hpp"

#include <cstdint>

class TqmReaderState;

struct TqmF2
{
    float x, y;
};
struct TqmF3
{
    float x, y, z;
};
// A rotation: vector part, then w.
struct TqmF4
{
    float x, y, z, w;
};
struct TqmAxes
{
    std::int32_t forwards, up, leftHanded;
};
// An enumeration slot that may carry a priority.
struct TqmKindAndPriority
{
    std::int32_t kind, priority;
};
// The material list and the transform, written in either order.
struct TqmIndependants
{
    TqmTransform transform;
    ctl_vector<TqmMaterial> materials;
};

// The value stacks hold plain values and pointers only, so they may be moved as bytes.
#define TQMSTYPE_IS_TRIVIAL 1
}

%code {
#include "render/impl/tqmreaderstate.hpp"

#include <cmath>
#include <utility>

#define YYINITDEPTH 2048
#define YYMAXDEPTH 10000

int tqmlex(TQMSTYPE* pValue, TqmReaderState& state, void* scanner);
void tqmerror(TqmReaderState& state, void* scanner, const char* pText);

namespace
{
// Takes over a value made by an inner construct.
template <typename T>
T take(T* pValue)
{
    T value(std::move(*pValue));
    delete pValue;
    return value;
}

template <typename T>
void append(ctl_vector<T>& list, T* pElement)
{
    list.push_back(take(pElement));
}

template <typename T>
ctl_vector<T>* newList(std::size_t reserve)
{
    ctl_vector<T>* pList = new ctl_vector<T>;
    pList->reserve(reserve);
    return pList;
}

MexPoint3d point(const TqmF3& v)
{
    return MexPoint3d(v.x, v.y, v.z);
}

MexVec3 vector(const TqmF3& v)
{
    return MexVec3(v.x, v.y, v.z);
}

MexPoint2d point(const TqmF2& v)
{
    return MexPoint2d(v.x, v.y);
}

TqmRgb rgb(const TqmF3& v)
{
    return TqmRgb{v.x, v.y, v.z};
}

double clamped(TqmReaderState& state, double value)
{
    if (value < 0.0)
    {
        state.error("A clamped float literal must be within [0..1]! Setting to 0.");
        return 0.0;
    }
    if (value > 1.0)
    {
        state.error("A clamped float literal must be within [0..1]! Setting to 1.");
        return 1.0;
    }
    return value;
}

// A rotation of an angle in radians about an axis.
TqmF4 rotation(TqmReaderState& state, double angle, const TqmF3& axis)
{
    const float s = static_cast<float>(std::sin(angle / 2.0));
    float x = axis.x * s;
    float y = axis.y * s;
    float z = axis.z * s;
    float w = static_cast<float>(std::cos(angle / 2.0));
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 1.001f)
    {
        state.warning("Invalid quaternion found!");
        x /= length;
        y /= length;
        z /= length;
    }
    mexNormaliseQuaternion(x, y, z, w);
    return TqmF4{x, y, z, w};
}

// One enumeration of a slot without priorities: its value, or the error value with the slot's messages.
std::int32_t enumeration(TqmReaderState& state, string* pText, std::initializer_list<const char*> texts,
                         std::int32_t errorValue, const char* pError, const char* pHint)
{
    std::int32_t value = 0;
    for (const char* pCandidate : texts)
    {
        if (*pText == pCandidate)
        {
            delete pText;
            return value;
        }
        ++value;
    }
    delete pText;
    state.error(pError);
    state.hint(pHint);
    return errorValue;
}

TqmKindAndPriority noFlag()
{
    return TqmKindAndPriority{0, 0};
}
} // namespace
}

%union {
    std::int32_t integer;
    double number;
    string* pText;
    TqmF2 v2;
    TqmF3 v3;
    TqmF4 rotation;
    TqmAxes axes;
    TqmKindAndPriority flag;
    TqmHeader* pHeader;
    ctl_vector<TqmMeshHandle>* pMeshes;
    TqmMesh* pMesh;
    TqmIndependants* pIndependants;
    TqmTransform* pTransform;
    ctl_vector<TqmMaterial>* pMaterials;
    TqmMaterial* pMaterial;
    TqmTexture* pTexture;
    TqmMaterialFlags* pFlags;
    ctl_vector<MexVec3>* pNormals;
    ctl_vector<TqmVertex>* pVertices;
    TqmVertex* pVertex;
    ctl_vector<TqmFace>* pFaces;
    ctl_vector<TqmFaceGroup>* pFaceGroups;
    TqmFace* pFace;
    TqmFaceGroup* pFaceGroup;
    ctl_vector<std::int32_t>* pIndices;
    ctl_vector<TqmTTF>* pTTFs;
    TqmTTF* pTTF;
    ctl_vector<MexPoint2d>* pUvs;
    ctl_vector<TqmSTF>* pSTFs;
    TqmSTF* pSTF;
}

%token END 0 "end of input"
%token MAGIC_NUMBER
%token <integer> INTEGER_LITERAL
%token <number> FLOAT_LITERAL
%token <pText> STRING_LITERAL ENUMERATION AXIS_BASIS
%token AMBIENT AUTHOR AXIS CENTRE COPYRIGHT DEPTH DIFFUSE FACE FACETS FOG FORWARD GROUPS HEADER HEIGHT
%token ILLUM MATERIALS MESH TEXTURE NORMALS OPACITY ROTATION SCALE SET SPECULAR SPIN TO TRANSFORM
%token TRANSLATION TURN UP UV VERTICES WIDTH

%type <integer> id index blend_flag u_flag v_flag sided_flag alpha_op_flag tao_type_flag
%type <number> scalar clamped_float
%type <v2> two_vector
%type <v3> three_vector clamped_three_vector normal
%type <rotation> quaternion
%type <axes> axis_set
%type <flag> coplanar_flag sort_flag
%type <pText> copyright_info author_info
%type <pHeader> TQM_header
%type <pMeshes> meshes
%type <pMesh> mesh mesh_geometry face_group_geometry
%type <pIndependants> mesh_independants
%type <pTransform> transform
%type <pMaterials> material_list materials
%type <pMaterial> material
%type <pTexture> texture
%type <pFlags> flag_info
%type <pNormals> normal_list normals
%type <pVertices> vertex_list vertices
%type <pVertex> vertex
%type <pFaces> face_list faces
%type <pFace> face
%type <pFaceGroups> face_group_list face_groups
%type <pFaceGroup> face_group
%type <pIndices> face_indices
%type <pTTFs> ttf_list ttfs
%type <pTTF> ttf
%type <pUvs> uv_list
%type <pSTFs> stf_list stfs
%type <pSTF> stf stf_geometries

%destructor { delete $$; } <pText> <pHeader> <pMeshes> <pMesh> <pIndependants> <pTransform> <pMaterials>
%destructor { delete $$; } <pMaterial> <pTexture> <pFlags> <pNormals> <pVertices> <pVertex> <pFaces> <pFace>
%destructor { delete $$; } <pFaceGroups> <pFaceGroup> <pIndices> <pTTFs> <pTTF> <pUvs> <pSTFs> <pSTF>

%start TQM_file

%%

TQM_file
    : TQM_preamble TQM_header meshes
        {
            if (state.errorCount() == 0)
                state.setFile(new TqmFile(*$2, std::move(*$3)));
            state.report();
            delete $2;
            delete $3;
        }
    | error
        {
            // No resynchronisation: the first syntax error ends the read.
            if (yychar == TQM_HEADER)
                state.error("Need '.tqm' followed by 1.0 at the start of the file!");
            else
                state.report();
            YYABORT;
        }
    ;

TQM_preamble
    : MAGIC_NUMBER scalar
        {
            if ($2 != 1.0)
            {
                state.error("The TQM format verision is incorrect!");
                state.hint("The number after the '.tqm' and the start fo the file should be 1.0");
            }
        }
    ;

TQM_header
    : HEADER '{' copyright_info ',' author_info ',' axis_set '}'
        {
            $$ = new TqmHeader{take($3), take($5), MexAxisConventions($7.forwards, $7.up, $7.leftHanded)};
        }
    ;

copyright_info
    : COPYRIGHT '(' STRING_LITERAL ')'  { $$ = $3; }
    ;

author_info
    : AUTHOR '(' STRING_LITERAL ')'  { $$ = $3; }
    ;

axis_set
    : AXIS SET '{' FORWARD '(' AXIS_BASIS ')' ',' UP '(' AXIS_BASIS ')' ',' ENUMERATION '}'
        {
            std::int32_t forwards = state.axisCode(*$6);
            std::int32_t up = state.axisCode(*$11);
            delete $6;
            delete $11;
            if (forwards == up || forwards == -up)
            {
                state.error("Forward and up must be perpendicular!");
                forwards = -2;
                up = 3;
            }
            const std::int32_t leftHanded = enumeration(state, $14, {"<right_handed>", "<left_handed>"}, 0,
                "Invalid handed specification!", "Valid enumerations are <right_handed> and <left_handed>.");
            $$ = TqmAxes{forwards, up, leftHanded};
        }
    ;

meshes
    : mesh
        {
            $$ = newList<TqmMeshHandle>(10);
            $$->push_back(TqmMeshHandle($1));
        }
    | meshes mesh
        {
            $$ = $1;
            $$->push_back(TqmMeshHandle($2));
        }
    ;

mesh
    : MESH STRING_LITERAL '{' mesh_independants mesh_geometry '}'
        {
            $$ = state.makeMesh($2, new string, $4, $5);
        }
    | MESH STRING_LITERAL ':' STRING_LITERAL '{' mesh_independants mesh_geometry '}'
        {
            $$ = state.makeMesh($2, $4, $6, $7);
        }
    ;

mesh_independants
    : transform material_list
        {
            $$ = new TqmIndependants{take($1), take($2)};
        }
    | material_list transform
        {
            $$ = new TqmIndependants{take($2), take($1)};
        }
    ;

mesh_geometry
    : %empty                                    { $$ = new TqmMesh; }
    | face_group_geometry                       { $$ = $1; }
    | ttf_list                                  { $$ = new TqmMesh; $$->ttfs() = take($1); }
    | stf_list                                  { $$ = new TqmMesh; $$->stfs() = take($1); }
    | face_group_geometry ttf_list              { $$ = $1; $$->ttfs() = take($2); }
    | face_group_geometry stf_list              { $$ = $1; $$->stfs() = take($2); }
    | ttf_list stf_list
        {
            $$ = new TqmMesh;
            $$->ttfs() = take($1);
            $$->stfs() = take($2);
        }
    | face_group_geometry ttf_list stf_list
        {
            $$ = $1;
            $$->ttfs() = take($2);
            $$->stfs() = take($3);
        }
    ;

face_group_geometry
    : normal_list vertex_list face_list face_group_list
        {
            $$ = new TqmMesh;
            $$->normals() = take($1);
            $$->vertices() = take($2);
            $$->faces() = take($3);
            $$->faceGroups() = take($4);
        }
    ;

transform
    : TRANSFORM '{' TRANSLATION three_vector ',' ROTATION quaternion ',' SCALE three_vector '}'
        {
            $$ = new TqmTransform;
            $$->translation = vector($4);
            $$->rotation = MexQuaternion($7.x, $7.y, $7.z, $7.w);
            $$->scale = vector($10);
        }
    ;

material_list
    : MATERIALS '{' materials '}'  { $$ = $3; }
    ;

materials
    : material
        {
            $$ = newList<TqmMaterial>(10);
            append(*$$, $1);
        }
    | materials material
        {
            $$ = $1;
            append(*$$, $2);
        }
    ;

material
    : id STRING_LITERAL ',' texture AMBIENT clamped_three_vector ',' DIFFUSE clamped_three_vector ','
      SPECULAR clamped_three_vector ',' ILLUM '(' clamped_float ')' ',' OPACITY '(' clamped_float ')' ','
      FOG '(' scalar ')' ',' flag_info ';'
        {
            $$ = new TqmMaterial;
            $$->name = take($2);
            $$->pTexture.reset($4);
            $$->ambient = rgb($6);
            $$->diffuse = rgb($9);
            $$->specular = rgb($12);
            $$->illumination = static_cast<float>($16);
            $$->opacity = static_cast<float>($21);
            $$->fog = static_cast<float>($26);
            $$->flags = take($29);
        }
    ;

texture
    : %empty  { $$ = nullptr; }
    | TEXTURE '{' STRING_LITERAL ',' blend_flag ',' u_flag ',' v_flag '}' ','
        {
            $$ = new TqmTexture{take($3), $5, $7, $9};
        }
    ;

blend_flag
    : ENUMERATION
        {
            $$ = enumeration(state, $1, {"<blend_point_sample>", "<blend_bilinear>"}, 0,
                "Invalid blend enumeration!", "Valid enumerations are <blend_bilinear> and <blend_point_sample>.");
        }
    ;

u_flag
    : ENUMERATION
        {
            $$ = enumeration(state, $1, {"<u_clamp>", "<u_mirror>", "<u_tile>"}, 2,
                "Invalid texture tesselation enumeration!",
                "The valid enumerations are <u_tile>, <u_clamp> or <u_mirror>.");
        }
    ;

v_flag
    : ENUMERATION
        {
            $$ = enumeration(state, $1, {"<v_clamp>", "<v_mirror>", "<v_tile>"}, 2,
                "Invalid texture tesselation enumeration!",
                "The valid enumerations are <v_tile>, <v_clamp> or <v_mirror>.");
        }
    ;

flag_info
    : sided_flag ',' coplanar_flag ',' sort_flag
        {
            $$ = state.makeFlags($1, $3, $5, 0, 0);
        }
    | sided_flag ',' coplanar_flag ',' sort_flag ',' alpha_op_flag
        {
            $$ = state.makeFlags($1, $3, $5, $7, 0);
        }
    | sided_flag ',' coplanar_flag ',' sort_flag ',' alpha_op_flag ',' tao_type_flag
        {
            $$ = state.makeFlags($1, $3, $5, $7, $9);
        }
    ;

sided_flag
    : ENUMERATION
        {
            $$ = enumeration(state, $1, {"<single_sided>", "<double_sided>"}, 0,
                "Invalid sided enumeration!", "The valid enumerations are <single_sided> and <double_sided>.");
        }
    ;

coplanar_flag
    : ENUMERATION
        {
            $$ = noFlag();
            if (*$1 == "<coplanar_inter_mesh>")
                state.error("The enumeration <coplanar_inter_mesh> needs a priority after it!");
            else if (*$1 != "<coplanar_not>")
            {
                state.error("Invalid coplanar enumeration!");
                state.hint("Valid enumeration is <coplanar_not>.");
            }
            delete $1;
        }
    | ENUMERATION INTEGER_LITERAL
        {
            $$ = noFlag();
            if (*$1 == "<coplanar_inter_mesh>")
                $$ = TqmKindAndPriority{1, $2};
            else if (*$1 == "<coplanar_not>")
                state.error("Only <coplanar_inter_mesh> can have a priority!");
            else
            {
                state.error("Invalid coplanar enumeration!");
                state.hint("Valid enumeration is <coplanar_inter_mesh>.");
            }
            delete $1;
        }
    ;

sort_flag
    : ENUMERATION
        {
            $$ = noFlag();
            if (*$1 == "<sort_intra_mesh_alpha>" || *$1 == "<sort_abs_alpha>")
                state.error("<sort_intra_mesh_alpha> and <sort_abs_alpha> need priorities!");
            else if (*$1 != "<sort_depth>")
            {
                state.error("Invalid sort enumeration!");
                state.hint("Valid enumeration is <sort_depth>.");
            }
            delete $1;
        }
    | ENUMERATION INTEGER_LITERAL
        {
            $$ = noFlag();
            if (*$1 == "<sort_intra_mesh_alpha>")
                $$ = TqmKindAndPriority{1, $2};
            else if (*$1 == "<sort_abs_alpha>")
                $$ = TqmKindAndPriority{2, $2};
            else if (*$1 == "<sort_depth>")
                state.error("<sort_depth> does not have a priority!");
            else
            {
                state.error("Invalid sort enumeration!");
                state.hint("Valid enumerations are <sort_intra_mesh_alpha> and <sort_abs_alpha>.");
            }
            delete $1;
        }
    ;

alpha_op_flag
    : ENUMERATION
        {
            $$ = enumeration(state, $1, {"<blended_alpha>", "<additive_alpha>"}, 0,
                "Invalid alpha blend enumeration!", "The valid enumerations are <additive_alpha> and <blended_alpha>.");
        }
    ;

tao_type_flag
    : ENUMERATION
        {
            const std::int32_t value = enumeration(state, $1, {"<no_alpha>", "<one_bit_alpha>", "<multi_bit_alpha>"},
                -1, "Invalid texture alpha override enumeration!",
                "The valid enumerations are <no_alpha>, <one_bit_alpha> and <multi_bit_alpha>.");
            $$ = value + 1;
        }
    ;

normal_list
    : NORMALS '{' normals '}'  { $$ = $3; }
    ;

normals
    : normal
        {
            $$ = newList<MexVec3>(64);
            $$->push_back(vector($1));
        }
    | normals normal
        {
            $$ = $1;
            $$->push_back(vector($2));
        }
    ;

normal
    : id three_vector ';'
        {
            $$ = $2;
            const float length = std::sqrt($$.x * $$.x + $$.y * $$.y + $$.z * $$.z);
            // A zero vector has no direction to keep: it stays zero.
            if (length != 0.0f)
                $$ = TqmF3{$$.x / length, $$.y / length, $$.z / length};
        }
    ;

vertex_list
    : VERTICES '{' vertices '}'  { $$ = $3; }
    ;

vertices
    : vertex
        {
            $$ = newList<TqmVertex>(50);
            append(*$$, $1);
        }
    | vertices vertex
        {
            $$ = $1;
            append(*$$, $2);
        }
    ;

vertex
    : id three_vector ',' index ',' UV two_vector ',' DIFFUSE clamped_three_vector ',' SPECULAR clamped_three_vector
      ',' ILLUM '(' clamped_float ')' ',' OPACITY '(' clamped_float ')' ';'
        {
            $$ = new TqmVertex;
            $$->position = point($2);
            $$->normalIndex = $4;
            $$->uv = point($7);
            $$->diffuse = rgb($10);
            $$->specular = rgb($13);
            $$->illumination = static_cast<float>($17);
            $$->opacity = static_cast<float>($22);
        }
    ;

face_list
    : FACETS '{' faces '}'  { $$ = $3; }
    ;

faces
    : face
        {
            $$ = newList<TqmFace>(50);
            append(*$$, $1);
        }
    | faces face
        {
            $$ = $1;
            append(*$$, $2);
        }
    ;

face
    : id index ',' index ',' index ';'
        {
            $$ = new TqmFace{{$2, $4, $6}};
        }
    ;

face_group_list
    : FACE GROUPS '{' face_groups '}'  { $$ = $4; }
    ;

face_groups
    : face_group
        {
            $$ = newList<TqmFaceGroup>(10);
            append(*$$, $1);
        }
    | face_groups face_group
        {
            $$ = $1;
            append(*$$, $2);
        }
    ;

face_group
    : id index ',' '{' face_indices '}' ';'
        {
            $$ = new TqmFaceGroup{$2, take($5)};
        }
    ;

face_indices
    : index ';'
        {
            $$ = newList<std::int32_t>(25);
            $$->push_back($1);
        }
    | face_indices index ';'
        {
            $$ = $1;
            $$->push_back($2);
        }
    ;

ttf_list
    : TURN TO FACE '{' ttfs '}'  { $$ = $5; }
    ;

ttfs
    : ttf
        {
            $$ = newList<TqmTTF>(10);
            append(*$$, $1);
        }
    | ttfs ttf
        {
            $$ = $1;
            append(*$$, $2);
        }
    ;

ttf
    : id CENTRE three_vector ',' WIDTH '(' scalar ')' ',' HEIGHT '(' scalar ')' ',' DEPTH '(' scalar ')' ','
      index ',' '{' uv_list '}' ';'
        {
            $$ = new TqmTTF;
            $$->centre = point($3);
            $$->width = static_cast<float>($7);
            $$->height = static_cast<float>($12);
            $$->depth = static_cast<float>($17);
            $$->materialIndex = $20;
            $$->uvs = take($23);
            if ($$->uvs.size() != 4)
            {
                state.error("You need to specify exactly 4 uv coordinates for a TTF!");
                $$->uvs.clear();
                for (int i = 0; i < 4; ++i)
                    $$->uvs.push_back(MexPoint2d(0.0f, 0.0f));
            }
        }
    ;

uv_list
    : UV two_vector ';'
        {
            $$ = newList<MexPoint2d>(4);
            $$->push_back(point($2));
        }
    | uv_list UV two_vector ';'
        {
            $$ = $1;
            $$->push_back(point($3));
        }
    ;

stf_list
    : SPIN TO FACE '{' stfs '}'  { $$ = $5; }
    ;

stfs
    : stf
        {
            $$ = newList<TqmSTF>(10);
            append(*$$, $1);
        }
    | stfs stf
        {
            $$ = $1;
            append(*$$, $2);
        }
    ;

stf
    : id CENTRE three_vector ',' AXIS three_vector ',' index ',' '{' stf_geometries '}' ';'
        {
            $$ = $11;
            $$->centre = point($3);
            $$->axis = vector($6);
            $$->materialIndex = $8;
        }
    ;

stf_geometries
    : two_vector ',' UV two_vector ';'
        {
            $$ = new TqmSTF;
            $$->points.push_back(point($1));
            $$->uvs.push_back(point($4));
        }
    | stf_geometries two_vector ',' UV two_vector ';'
        {
            $$ = $1;
            $$->points.push_back(point($2));
            $$->uvs.push_back(point($5));
        }
    ;

id
    : INTEGER_LITERAL
        {
            if ($1 < 1)
                state.error("The id must be greater than zero!");
            $$ = $1;
        }
    ;

index
    : '#' id  { $$ = $2 - 1; }
    ;

scalar
    : FLOAT_LITERAL    { $$ = $1; }
    | INTEGER_LITERAL  { $$ = $1; }
    ;

clamped_float
    : scalar  { $$ = clamped(state, $1); }
    ;

two_vector
    : '(' scalar ',' scalar ')'
        {
            $$ = TqmF2{static_cast<float>($2), static_cast<float>($4)};
        }
    ;

three_vector
    : '(' scalar ',' scalar ',' scalar ')'
        {
            $$ = TqmF3{static_cast<float>($2), static_cast<float>($4), static_cast<float>($6)};
        }
    ;

clamped_three_vector
    : '(' clamped_float ',' clamped_float ',' clamped_float ')'
        {
            $$ = TqmF3{static_cast<float>($2), static_cast<float>($4), static_cast<float>($6)};
        }
    ;

quaternion
    : '(' scalar ',' three_vector ')'  { $$ = rotation(state, $2, $4); }
    ;

%%

// "parse error", then the tokens that could follow when fewer than five could.
static int yyreport_syntax_error(const yypcontext_t* pContext, TqmReaderState& state, void*)
{
    try
    {
        string text("parse error");
        const int count = yypcontext_expected_tokens(pContext, nullptr, 0);
        if (count < 5)
        {
            yysymbol_kind_t expected[5];
            const int n = yypcontext_expected_tokens(pContext, expected, 5);
            for (int i = 0; i < n; ++i)
            {
                text += i == 0 ? ", expecting `" : " or `";
                text += yysymbol_name(expected[i]);
                text += "'";
            }
        }
        state.error(text.c_str());
    }
    catch (const std::bad_alloc&)
    {
        state.error("parse error; also virtual memory exceeded");
    }
    return 0;
}

void tqmerror(TqmReaderState& state, void*, const char* pText)
{
    // The parser's only other message is that of its stacks outgrowing their limit.
    (void)pText;
    state.error("parser stack overflow");
}

int tqmRunParser(TqmReaderState& state, void* scanner)
{
    return tqmparse(state, scanner);
}
