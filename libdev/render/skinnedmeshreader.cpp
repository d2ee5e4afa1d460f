/*
 * Parses by recursive descent over one tokeniser: file(), meshBlock() and the section methods each
 * consume the lines of their own part and leave the tokeniser on the line that follows. readFile()
 * looks in the cache first and starts a Parse only for a name it has not kept. meshBlock() sets
 * the current entry, instance, root bone and name before any section is read, and the sections
 * below it rely on those members. An error makes a method return false, which travels up unchanged
 * to run(), where the instances built so far are deleted. On success the cache takes clones and
 * the caller gets the originals.
 */
#include "render/skinnedmeshreader.hpp"

#include "render/materialvec.hpp"
#include "render/matbody.hpp"
#include "render/meshfilematerial.hpp"
#include "render/skinnedmesh.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <strings.h>

namespace
{
// Compares without regard to case. The sizes are compared first, so a keyword never matches a mere
// prefix of a token, and strncasecmp stays within views that need not end in a null.
bool same(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Used for the cache key and for the mode words, which are then compared with plain ==.
std::string lowered(std::string_view text)
{
    std::string result(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// The C library's conversions in the "C" conventions: the leading number of the text, 0 when
// there is none.
double toDouble(std::string_view text)
{
    // std::from_chars does not accept a leading plus sign, so it is dropped here: "+1.5" is read
    // as 1.5.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number out of range is also read as 0, and text after the number is ignored, so "2.5x"
    // gives 2.5.
    return result.ec == std::errc() ? value : 0.0;
}

long toInt(std::string_view text)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}
} // namespace

// One read of one file.
class RenSkinnedMeshReader::Parse
{
public:
    Parse(const Skeleton& skeleton, const SysPathName& path) : skeleton_(skeleton), tokeniser_(path) {}

    // The entries on success; null with everything built deleted on failure.
    bool run(Entries& entries)
    {
        // meshBlock() adds an entry before it reads the block, so a half-built instance is already
        // in the list when a later line fails, and the loop below deletes it with the finished
        // ones.
        const bool ok = file(entries);
        if (!ok)
        {
            for (Entry& entry : entries)
                delete entry.pInstance;
            entries.clear();
        }
        return ok;
    }

private:
    using Tokens = UtlLineTokeniser::Tokens;

    const Tokens& tokens() const { return tokeniser_.tokens(); }
    // The view refers to the current line's tokens. A value still needed after advance() is
    // therefore copied into a std::string first, as the texture and bone names are.
    std::string_view token(std::size_t i) const { return tokens()[i].view(); }
    void advance() { tokeniser_.parseNextLine(); }

    // Returns false in every case, so that a caller can report and give up in one statement. The
    // tokeniser is passed on for the report, so it should still stand near the offending line.
    bool fail(const std::string& text)
    {
        parser_.errorStream() << text;
        parser_.reportError(tokeniser_);
        return false;
    }

    // A linear search without regard to case. If two bones share a name the first one is found; -1
    // means that there is none.
    int boneIndex(std::string_view name) const
    {
        for (std::size_t i = 0; i < skeleton_.size(); ++i)
            if (same(skeleton_[i].name.view(), name))
                return int(i);
        return -1;
    }

    // A line of the keyword and count tokens.
    bool typed(const char* keyword, std::size_t count)
    {
        // Only checks the line and does not move past it: the caller reads its numbers from the
        // same line and then calls advance() itself.
        if (tokeniser_.finished())
            return fail("Unexpected EOF");
        if (!parser_.checkItemCount(tokeniser_, count, count))
            return false;
        if (!same(token(0), keyword))
            return fail("Unexpected token");
        return true;
    }
    float number(std::size_t i) const { return float(toDouble(token(i))); }

    bool file(Entries& entries)
    {
        // The tokeniser already stands on the first line once it is constructed, so no advance()
        // comes before this test. Being finished here means that there is no line to read.
        if (tokeniser_.finished())
            return false;
        // The tokens are joined again with single spaces, so the spacing of the version line does
        // not matter. Only the start is compared, without regard to case, and whatever follows it
        // is ignored. A mismatch returns false without a report.
        std::string first;
        for (std::size_t i = 0; i < tokens().size(); ++i)
            first += (i ? " " : "") + std::string(token(i));
        const std::string_view version = "Skinner Mesh Version: 2";
        if (first.size() < version.size() || !same(std::string_view(first).substr(0, version.size()), version))
            return false;
        advance();
        while (!tokeniser_.finished())
        {
            if (!same(token(0), "Mesh"))
                return fail("Unrecognised token");
            if (!meshBlock(entries))
                return false;
        }
        return true;
    }

    // Reads one block from its Mesh line to past its closing brace. The name on that line has to
    // be a bone of the skeleton, which becomes the root that the block's weights must hang from.
    bool meshBlock(Entries& entries)
    {
        if (tokens().size() != 2)
            return fail("Invalid Mesh keyword");
        const string name = tokens()[1];
        root_ = boneIndex(name.view());
        if (root_ < 0)
            return fail("Failed to find a link with the skin name '" + std::string(name.view()) + "'");
        Entry entry;
        entry.pInstance = new RenSkinnedMeshInstance;
        // The instance goes into the list at once, which makes run() responsible for deleting it.
        // The pointer taken to the new entry holds until the next push_back, and that happens only
        // when the next block starts and sets it again.
        entries.push_back(entry);
        pEntry_ = &entries.back();
        pInstance_ = entry.pInstance;
        pInstance_->meshToBuild().setName(name);
        pInstance_->setRootBone(root_);
        meshName_ = std::string(name.view());

        advance();
        if (tokeniser_.finished() || tokens().size() != 1 || token(0) != "{")
            return fail("Invalid Mesh syntaxt - Expected open brace {");
        advance();

        // Each section may appear once and all three must appear. Faces has to come after the
        // other two, because facesSection() checks its indices against the vertices and materials
        // read so far.
        bool materials = false, vertices = false, faces = false;
        while (!tokeniser_.finished() && token(0) != "}")
        {
            if (same(token(0), "Materials"))
            {
                if (materials)
                    return fail("Duplication of Materials section");
                materials = true;
                if (!materialsSection())
                    return false;
            }
            else if (same(token(0), "Vertices"))
            {
                if (vertices)
                    return fail("Duplication of Vertices section");
                vertices = true;
                if (!verticesSection())
                    return false;
            }
            else if (same(token(0), "Faces"))
            {
                if (faces)
                    return fail("Duplication of Faces section");
                faces = true;
                if (!facesSection())
                    return false;
            }
            else
                return fail("Unrecognised keyword");
        }
        // Steps over the closing brace. If the file ended instead there is nothing to step over,
        // and the test for missing sections below still applies.
        if (!tokeniser_.finished())
            advance();
        if (!materials || !vertices || !faces)
            return fail("Invalid Mesh section - Component(s) are missing");

        // The mesh is built last, when its vertices and faces are complete. A bone without a
        // parent has -1, which the conversion to an unsigned 32-bit value turns into 4294967295.
        ctl_vector<std::uint32_t> parents;
        for (const Bone& bone : skeleton_)
            parents.push_back(std::uint32_t(bone.parent));
        pInstance_->meshToBuild().build(parents);
        root_ = -1;
        return true;
    }

    // Appends one material for each Material block, in file order. That order matters, since a
    // face names its material by its position in this list. The count on the Default line is
    // required but not used.
    bool materialsSection()
    {
        if (!parser_.checkOpenBrace(tokeniser_))
            return false;
        if (tokeniser_.finished() || tokens().size() != 2 || !same(token(0), "Default"))
            return fail("Expected to find the Default keyword");
        advance();
        if (tokeniser_.finished())
            return fail("Unexpected EOF within Materials section");
        while (!tokeniser_.finished())
        {
            if (token(0) == "}")
            {
                advance();
                return true;
            }
            if (!same(token(0), "Material"))
                return fail("Unrecognised keyword");
            if (!materialBlock())
                return false;
        }
        // Reached only if the file ends before the closing brace; meshBlock() then looks for
        // missing sections.
        return true;
    }

    // One of the modes, or fails with the text (after advancing past the line).
    bool mode(const char* keyword, const char* missing, const char* invalid, std::initializer_list<const char*> modes,
              std::string* pMode)
    {
        // The word is lowered into the caller's string before advance() replaces the line, so the
        // comparison with the lower-case modes works on a copy.
        if (tokeniser_.finished() || tokens().size() != 2 || !same(token(0), keyword))
            return fail(missing);
        *pMode = lowered(token(1));
        advance();
        for (const char* m : modes)
            if (*pMode == m)
                return true;
        return fail(invalid);
    }

    // The lines up to Illum must come in exactly this order, since each is checked by name as it
    // is reached. The alpha tags after them are optional and may come in any order.
    bool materialBlock()
    {
        if (tokens().size() != 2)
            return fail("Invalid Material token");
        if (!parser_.checkOpenBrace(tokeniser_))
            return false;
        if (tokeniser_.finished() || tokens().size() != 2 || !same(token(0), "Texture"))
            return fail("Expected the Texture keyword");
        const std::string texture(token(1));
        advance();
        std::string uMode, vMode, blend;
        if (!mode("UMode", "Expected UMode keyword", "Invalid token for UMode keyword",
                  {"clamp", "wrap", "mirror", "none"}, &uMode) ||
            !mode("VMode", "Expected VMode keyword", "Invalid token for VMode keyword",
                  {"clamp", "wrap", "mirror", "none"}, &vMode))
            return false;
        if (tokeniser_.finished() || tokens().size() != 2 || !same(token(0), "Blend"))
            return fail("Expected the Blend keyword");
        blend = lowered(token(1));
        if (blend != "bilinear" && blend != "none")
            return fail("Invalid token for Blend keyword");
        advance();

        float diffuse[3] = {};
        float opacity = 0.0f, illum = 0.0f;
        // Ambient, like Specular below, must be present with three values, but the values are not
        // used.
        if (!typed("Ambient", 4))
            return false;
        advance();
        if (!typed("Diffuse", 4))
            return false;
        for (int i = 0; i < 3; ++i)
            diffuse[i] = number(std::size_t(i) + 1);
        advance();
        if (!typed("Specular", 4))
            return false;
        advance();
        if (!typed("Opacity", 2))
            return false;
        opacity = number(1);
        advance();
        if (!typed("Illum", 2))
            return false;
        illum = number(1);
        advance();

        bool additive = false;
        // -1 means that no tag asked for an override. If several override tags are given the last
        // one wins, while additive blending is kept apart and stays on once set. The blended tag
        // is accepted and changes nothing, and unlike the keywords the tags must match in case.
        int alphaOverride = -1;
        while (!tokeniser_.finished() && token(0) != "}")
        {
            if (tokens().size() > 1)
                return fail("Unrecognised token in material.");
            const std::string_view tag = token(0);
            if (tag == "<additive_alpha>")
                additive = true;
            else if (tag == "<no_alpha>")
                alphaOverride = 0;
            else if (tag == "<one_bit_alpha>")
                alphaOverride = 1;
            else if (tag == "<multi_bit_alpha>")
                alphaOverride = 2;
            else if (tag != "<blended_alpha>")
                return fail("Unrecognised token in material.");
            advance();
        }

        RenMaterial material;
        RenColour colour(diffuse[0], diffuse[1], diffuse[2], 1.0f);
        const RenColour black;
        RenColour emissive;
        // Illum moves the emissive colour from black at 0 to the full diffuse colour at 1. As soon
        // as the result is visibly different from black, the diffuse colour is replaced by black,
        // so the material takes its colour from one of the two.
        emissive.interpolate(illum, black, 0.0f, colour, 1.0f);
        emissive.alpha(1.0f);
        if (!emissive.isNearlyEqual(black))
            colour = black;
        // Set after the possible switch to black, so the alpha survives it. The file's value
        // counts the opposite way to alpha: Opacity 0.25 gives an alpha of 0.75.
        colour.alpha(1.0f - opacity);
        material.setDiffuse(colour);
        material.setEmissive(emissive);
        // The filter and clamp settings are applied only when a texture was created. With the name
        // "none" or a null handle the material stays untextured, and the modes have merely been
        // checked.
        if (!same(texture, "none"))
        {
            const RenTexture handle = RenTexManager::instance().createTexture(texture);
            if (!handle.isNull())
            {
                material.setTexture(handle);
                renUseMultiTextureFile(material, handle);
                material.setBilinear(blend == "bilinear");
                // Wrap and mirror both turn clamping off; clamp and none both turn it on. VMode
                // has been validated but does not take part in the choice.
                material.setTextureClamp(uMode == "wrap" || uMode == "mirror" ? 0 : 1);
            }
        }
        material.setAdditiveAlpha(additive);
        if (alphaOverride >= 0)
        {
            // makeUnique() comes first so that the override is written to a body of this
            // material's own and not to one it shares.
            material.makeUnique();
            material.privateBody().setTextureAlphaOverride(alphaOverride);
        }
        pInstance_->materials().push_back(material);
        return parser_.checkCloseBrace(tokeniser_);
    }

    // The count is trusted for the loop, so exactly n vertices must follow, numbered from 0
    // without gaps. A count that is not a number is read as 0 and refused.
    bool verticesSection()
    {
        if (!parser_.checkItemCount(tokeniser_, 2, 2))
            return false;
        const long n = toInt(token(1));
        // Faces address vertices with 16 bits: more cannot be drawn.
        if (n <= 0 || n > 65535)
            return fail("Invalid number of vertices");
        RenSkinnedMesh& mesh = pInstance_->meshToBuild();
        mesh.reserveVertices(std::size_t(n));
        for (long i = 0; i < n; ++i)
        {
            advance();
            if (tokeniser_.finished())
                return fail("Unexpected EOF");
            if (!same(token(0), "Vertex"))
                return fail("Unrecognised keyword");
            if (tokens().size() != 2 || toInt(token(1)) != i)
                return fail("Vertex mismatch");
            if (!vertexBlock())
                return false;
        }
        // The loop advances before each vertex, not after it, so one more step is needed after the
        // last to reach the next section.
        advance();
        return true;
    }

    // Reads the vertex into a local record and adds it to the mesh only after its last weight has
    // been accepted, so a failing vertex never reaches the mesh.
    bool vertexBlock()
    {
        if (!parser_.checkOpenBrace(tokeniser_))
            return false;
        RenSkinnedVertexRecord record;
        if (!typed("Offset", 4))
            return false;
        record.position = MexPoint3d(number(1), number(2), number(3));
        advance();
        if (!typed("Normal", 4))
            return false;
        record.normal = MexVec3(number(1), number(2), number(3));
        advance();
        if (!typed("UV", 3))
            return false;
        record.uv = MexPoint2d(number(1), number(2));
        advance();
        if (!typed("Colour", 4))
            return false;
        // A first component of -1 stands for white, whatever the other two are. White, given
        // either way, leaves hasColour false.
        if (number(1) == -1.0f)
            record.colour = RenColour::white();
        else
            record.colour = RenColour(number(1), number(2), number(3), 1.0f);
        record.hasColour = !record.colour.isNearlyEqual(RenColour::white());
        advance();
        if (!typed("Type", 2))
            return false;
        // The Type line must be there with one value, but the value is not used.
        advance();
        if (!typed("Bones", 2))
            return false;
        // A count of 0 is allowed and gives a vertex without influences; the loop is then skipped.
        const long nBones = toInt(token(1));
        if (!parser_.checkOpenBrace(tokeniser_))
            return false;
        for (long k = 0; k < nBones; ++k)
        {
            if (!typed("Weight", 2))
                return false;
            const float weight = number(1);
            advance();
            if (tokeniser_.finished())
                return fail("Unexpected EOF");
            if (tokens().size() != 2 || !same(token(0), "Name"))
                return fail("Invalid Bone Name token");
            const std::string bone(token(1));
            const int index = boneIndex(bone);
            if (index < 0)
                return fail("Failed to find a bone with the name '" + bone + "'");
            // The root itself is a valid bone to weight against, but descendsFromRoot() starts at
            // the parent and would not find it, so it is tested for separately.
            if (index != root_ && !descendsFromRoot(index))
                return fail("The skin '" + meshName_ + "' has an invalid weighting hierarchy against the bone '" + bone +
                            "' which isn't a child of the root bone.");
            // Checked before the write below, because the record has room for four influences: a
            // fifth weight is an error and is not dropped.
            if (record.nInfluences >= 4)
                return fail("The skin '" + meshName_ + "' is trying to exceed the maximum number of blends per vertex.");
            record.influences[record.nInfluences++] = {std::uint8_t(index), weight};
            const std::uint32_t used = std::uint32_t(index);
            // Each bone is listed once for the whole block, not once a vertex. The linear search
            // keeps the order of first use.
            if (std::find(pEntry_->bonesUsed.begin(), pEntry_->bonesUsed.end(), used) == pEntry_->bonesUsed.end())
                pEntry_->bonesUsed.push_back(used);
            advance();
        }
        pInstance_->meshToBuild().addVertex(record);
        return parser_.checkCloseBrace(tokeniser_);
    }

    // Walking up from the bone reaches the root (at most one step a bone: a loop ends too).
    bool descendsFromRoot(int index) const
    {
        for (std::size_t steps = 0; steps <= skeleton_.size() && index >= 0; ++steps)
        {
            // Moves up before comparing. With root 0, bone 1 under 0 and bone 2 under 1, a start
            // at 2 goes to 1 and then to 0 and succeeds on the second step. A parent of -1 ends
            // the loop.
            index = skeleton_[std::size_t(index)].parent;
            if (index == root_)
                return true;
            // A parent beyond the end of the skeleton must stop the walk here, before the next
            // step uses it as an index.
            if (index >= int(skeleton_.size()))
                return false;
        }
        return false;
    }

    bool facesSection()
    {
        if (!typed("Faces", 2))
            return false;
        const long n = toInt(token(1));
        if (n == 0)
            return fail("Invalid number of faces for skin");
        if (!parser_.checkOpenBrace(tokeniser_))
            return false;
        RenSkinnedMesh& mesh = pInstance_->meshToBuild();
        mesh.createFaceLists();
        // The limits are taken once, before the loop, as reading faces adds neither vertices nor
        // materials. With 8 vertices the highest index accepted is 7.
        const std::size_t nVertices = mesh.nVertices();
        const std::size_t nMaterials = pInstance_->materials().size();
        for (long i = 0; i < n; ++i)
        {
            if (tokeniser_.finished())
                return fail("Unexpected EOF");
            if (tokens().size() != 7 || !same(token(0), "Face") || !same(token(5), "Material"))
                return fail("Invalid Face token");
            // Faces are numbered from 0 without gaps, like the vertices, so a lost or repeated
            // line is noticed where it occurs.
            if (toInt(token(1)) != i)
                return fail("Invalid face data");
            RenSkinnedFace face;
            // The values read are checked before they are narrowed to the face's widths.
            for (int c = 0; c < 3; ++c)
            {
                const long vertex = toInt(token(std::size_t(c) + 2));
                if (vertex < 0 || std::size_t(vertex) >= nVertices)
                    return fail("Face has an invalid vertex index");
                face.vertex[c] = std::uint16_t(vertex);
            }
            const long material = toInt(token(6));
            if (material < 0 || std::size_t(material) >= nMaterials)
                return fail("Face has an invalid material index");
            face.material = std::uint8_t(material);
            mesh.addFace(face);
            advance();
        }
        return parser_.checkCloseBrace(tokeniser_);
    }

    const Skeleton& skeleton_;
    UtlLineTokeniser tokeniser_;
    UtlTokeniserParser parser_;
    Entry* pEntry_ = nullptr;
    RenSkinnedMeshInstance* pInstance_ = nullptr;
    int root_ = -1;
    std::string meshName_;
};

RenSkinnedMeshReader& RenSkinnedMeshReader::instance()
{
    // Never destroyed: the kept instances hold graphics buffers, which outlive no device at exit.
    static RenSkinnedMeshReader* pReader = new RenSkinnedMeshReader;
    return *pReader;
}

RenSkinnedMeshReader::RenSkinnedMeshReader() = default;

RenSkinnedMeshReader::~RenSkinnedMeshReader()
{
    // Deletes only the cache's own instances. Those listed in handedOut_ belong to the callers and
    // must not be deleted here.
    for (auto& [name, entries] : cache_)
        for (Entry& entry : entries)
            delete entry.pInstance;
}

namespace
{
// The entries with a clone of each instance.
RenSkinnedMeshReader::Entries cloned(const RenSkinnedMeshReader::Entries& entries)
{
    // Copying the list copies the pointers too, so for a moment both lists name the same
    // instances; the loop then gives the copy its own. The lists of used bones come along with the
    // copy. The clones still share their meshes with the originals.
    RenSkinnedMeshReader::Entries copies = entries;
    for (RenSkinnedMeshReader::Entry& entry : copies)
        entry.pInstance = static_cast<RenSkinnedMeshInstance*>(entry.pInstance->clone());
    return copies;
}
} // namespace

bool RenSkinnedMeshReader::readFile(const Skeleton& skeleton, const SysPathName& path, const Entries*& out)
{
    // The cache keeps instances of its own: those handed out are the caller's, who may delete them.
    const std::string key = lowered(path.filename().view());
    // The key is the file name alone: neither the directory nor the skeleton takes part. A name
    // already kept is answered from the cache whatever skeleton is passed, so one name should
    // stand for one file and one skeleton.
    const auto found = cache_.find(key);
    if (found != cache_.end())
    {
        // Replaces the list of the previous read, which is why an earlier result is valid only
        // until this point. The instances that it named live on with their owners.
        handedOut_ = cloned(found->second);
        out = &handedOut_;
        return true;
    }
    Entries entries;
    Parse parse(skeleton, path);
    // On failure neither the cache, the handed out list nor the caller's pointer has been touched,
    // so the same name is parsed afresh next time.
    if (!parse.run(entries))
        return false;
    // The clones must be made before the next line moves the entries away.
    cache_[key] = cloned(entries);
    handedOut_ = std::move(entries);
    out = &handedOut_;
    return true;
}

// Lists the files in the order of their lower-cased names, each with its number of mesh blocks.
std::ostream& operator<<(std::ostream& out, const RenSkinnedMeshReader& reader)
{
    out << "RenSkinnedMeshReader " << reader.cache_.size() << " file(s)";
    for (const auto& [name, entries] : reader.cache_)
        out << ", " << name << " (" << entries.size() << ")";
    return out;
}
