#pragma once
// A set of two-dimensional line segments in one colour (the material's diffuse), drawn as one
// pixel wide lines: each end point lands on a whole pixel of the current viewport, offset from
// the placement's translation (itself floored to a pixel) by the point scaled to pixels.

#include "render/2delement.hpp"
#include "render/material.hpp"

#include "containers/min_memory_vector.hpp"
#include "maths/point2d.hpp"

#include <cstdint>
#include <memory>
#include <ostream>

template <class T>
class RenIVertexData;
struct RenITLVertex;

struct Ren2dLine
{
    Ren2dLine() = default;
    Ren2dLine(const MexPoint2d& from, const MexPoint2d& to) : start(from), end(to) {}

    MexPoint2d start;
    MexPoint2d end;
    float unused = 0.0f;
};

class Ren2dLineSet : public Ren2dElement
{
public:
    // Two vertices a line must fit the 16-bit vertex count.
    static constexpr std::size_t maxLines = 32767;

    Ren2dLineSet();
    explicit Ren2dLineSet(const RenMaterial& material);
    ~Ren2dLineSet() override;
    Ren2dLineSet(const Ren2dLineSet&) = delete;
    Ren2dLineSet& operator=(const Ren2dLineSet&) = delete;

    // Before the index (at most the number of lines). A set of maxLines lines takes no more.
    void insertLine(std::size_t index, const Ren2dLine& line);
    // Replaces the line of the index; nothing past the last line.
    void setLine(std::size_t index, const Ren2dLine& line);
    void setMaterial(const RenMaterial& material) { material_ = material; }
    const RenMaterial& material() const { return material_; }
    std::size_t nLines() const { return lines_.size(); }
    const Ren2dLine& line(std::size_t index) const { return lines_[index]; }

    void render(const MexTransform2d& placement, double depth, double scale,
                const RenUVTransform* pUVTransform) override;

    // The vertex data the lines are written into (room for 32 vertices at first).
    const RenIVertexData<RenITLVertex>& vertexData() const { return *pVertexData_; }

    friend std::ostream& operator<<(std::ostream& out, const Ren2dLineSet& set);

private:
    void drawLines(const MexTransform2d& placement, double z, double s, const RenUVTransform* pUVTransform);

    ctl_min_memory_vector<Ren2dLine> lines_;
    RenMaterial material_;
    std::unique_ptr<RenIVertexData<RenITLVertex>> pVertexData_;
};
