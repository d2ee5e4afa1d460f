#pragma once
// VLGuiTalismanVisual: the picture of one talisman on the portmanteau screen: the art data's
// talisman model, in front of it the mana ring of 25 segments (links "segment00" to "segment24")
// and the spell model, whose atlas picture shows the talisman's spell or, when it is empty, its
// alignment. The ring shows the spell's cost against the character's maximum mana: a fraction f
// above 1 shows every segment in the over-limit texture "pmrtal_a.tga"; from 0.04 to 1 the
// segments 0 to floor(24 f) in "pmtall_a.tga"; below 0.04 segment 0 alone while f is above 0.
//
// The spell picture is shifted within the atlas by a UV plan of animation id 1 from the
// placeholder picture to the one shown; without the art data's placements nothing is shifted.

#include "game/data/enumerations.hpp"

#include "world/entity.hpp"

#include <cstddef>

class MexPoint2d;
class MexTransform2d;
class VLGuiPortmanteauArtData;
class VLGuiScaffoldRootBase;
class VLPhysSpellData;

class VLGuiTalismanVisual : public W4dEntity
{
public:
    static constexpr std::size_t N_SEGMENTS = 25;

    // Under the root entity at the item transform for the position and depth, showing the
    // alignment.
    VLGuiTalismanVisual(const VLGuiPortmanteauArtData& artData, const VLGuiScaffoldRootBase& root,
                        Alignment alignment, const MexTransform2d& position, float depth);
    ~VLGuiTalismanVisual() override;

    // No spell; the alignment's picture; the ring shows nothing.
    void showAlignment(Alignment alignment);
    // The spell's picture when the atlas has one of its "TextureName"; the ring its cost.
    void showSpell(const VLPhysSpellData& spell);
    // No spell: the ring shows nothing and the picture stays.
    void showNoSpell();
    // Null when no spell is shown.
    const VLPhysSpellData* spell() const { return pSpell_; }

    // Whether the dialog point lies within the art data's spell radius of the talisman's centre.
    bool isOnSpell(const MexPoint2d& point) const;
    // False while carried: the talisman, its spell picture and its ring segments are then not
    // picked.
    void setResting(bool resting);

    // The ring's state, for the tests and the debug print.
    bool isOverLimit() const { return overLimit_; }
    // False for a segment the ring model lacks.
    bool isSegmentVisible(std::size_t segment) const;
    W4dEntity* segment(std::size_t segment) const;
    W4dEntity& manaRing() const { return *pRing_; }
    W4dEntity& spellEntity() const { return *pSpellEntity_; }
    // The picture index shown last, when one was shifted to.
    bool pictureShown(std::size_t* pIndex) const;

    void debugPrint(std::ostream& out) const override;

private:
    void showPicture(std::size_t index);
    void updateRing();
    void giveSegmentsTexture(const char* pName);

    const VLGuiPortmanteauArtData* pArtData_;
    const VLGuiScaffoldRootBase* pRoot_;
    const VLPhysSpellData* pSpell_ = nullptr;
    W4dEntity* pRing_ = nullptr;
    W4dEntity* pSpellEntity_ = nullptr;
    bool overLimit_ = false;
    bool hasPicture_ = false;
    std::size_t picture_ = 0;
};
