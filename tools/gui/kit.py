"""What the GUI's screen families build their content from: 32-bit TGA images, flat models in the
dialog plane with their descriptions, and dialog file text.

Models are written in the game's own axes (forward +x, up +z, left-handed), so the reader keeps
their coordinates. A dialog item's model faces +x, toward the dialog camera; the dialog plane's x
runs along the model's -y and its y along +z, in pixels of the dialog's viewport. Triangles turn
clockwise as the camera sees them: the cross product of their first two edges points along +x.
"""

import os
import struct


def num(value):
    """A number as the files write it: an integer, or digits on both sides of the point."""
    if float(value).is_integer():
        return str(int(value))
    text = "%.4f" % value
    return text.rstrip("0").rstrip(".") if "." in text else text


def tga(width, height, pixels):
    """An uncompressed 32-bit TGA: pixels are rows, top first, of (r, g, b, a); stored bottom-up."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    body = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    return header + bytes(body)


def image(width, height, colour):
    """An image whose pixel (x, y) is colour(x, y): (r, g, b, a)."""
    return [[tuple(int(max(0, min(255, round(c)))) for c in colour(x, y)) for x in range(width)]
            for y in range(height)]


class FlatMesh:
    """A mesh in the dialog plane: vertices (x, y, u, v) and triangles of vertex indices."""

    def __init__(self, name, texture):
        self.name = name
        self.texture = texture
        self.vertices = []
        self.triangles = []

    def vertex(self, x, y, u, v):
        self.vertices.append((x, y, u, v))
        return len(self.vertices) - 1

    def triangle(self, a, b, c):
        """Turned clockwise as the camera sees it, whatever the order given."""
        (ax, ay), (bx, by), (cx, cy) = (self.vertices[i][:2] for i in (a, b, c))
        if (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0:
            b, c = c, b
        self.triangles.append((a, b, c))

    def quad(self, bottom_left, top_left, top_right, bottom_right):
        self.triangle(bottom_left, top_left, top_right)
        self.triangle(bottom_left, top_right, bottom_right)

    def tqm(self, comment):
        return tqm(self.name, self.texture, [((0, -x, y), u, v) for x, y, u, v in self.vertices], self.triangles,
                   comment)


class SpaceMesh:
    """A mesh in the model's own axes, for models that turn out of the dialog plane: vertices
    (x, y, z, u, v) and triangles of vertex indices, as given (its material is double sided)."""

    def __init__(self, name, texture):
        self.name = name
        self.texture = texture
        self.vertices = []
        self.triangles = []

    def vertex(self, x, y, z, u, v):
        self.vertices.append((x, y, z, u, v))
        return len(self.vertices) - 1

    def quad(self, a, b, c, d):
        self.triangles += [(a, b, c), (a, c, d)]

    def tqm(self, comment):
        return tqm(self.name, self.texture, [((x, y, z), u, v) for x, y, z, u, v in self.vertices], self.triangles,
                   comment)


def tqm(name, texture, vertices, triangles, comment):
    """A one-mesh text model: vertices ((x, y, z), u, v) in the model's axes, one material."""
    material = ('  1 "%s", texture { "%s", <blend_bilinear>, <u_clamp>, <v_clamp> }, ambient (1,1,1), '
                "diffuse (1,1,1), specular (0,0,0), illum (1), opacity (1), fog (1), <double_sided>, "
                "<coplanar_not>, <sort_depth>;\n" % (name, texture))
    text = (".tqm 1.0\n// %s\n" % comment
            + 'header { copyright ("Velmora 2 demo"), author ("tools/make-gui.py"),\n'
            + "  axis set { forward (+x), up (+z), <left_handed> } }\n"
            + 'mesh "%s" {\n' % name
            + "  transform { translation (0,0,0), rotation (0, (0,0,1)), scale (1,1,1) }\n"
            + "  materials {\n" + material + "  }\n"
            + "  normals {\n   1 (1,0,0);\n  }\n  vertices {\n")
    for i, ((x, y, z), u, v) in enumerate(vertices):
        text += ("   %d (%s,%s,%s), #1, uv (%s,%s), diffuse (1,1,1), specular (0,0,0), illum (1), opacity (1);\n"
                 % (i + 1, num(x), num(y), num(z), num(u), num(v)))
    text += "  }\n  facets {\n"
    for i, (a, b, c) in enumerate(triangles):
        text += "   %d #%d, #%d, #%d;\n" % (i + 1, a + 1, b + 1, c + 1)
    faces = " ".join("#%d;" % (i + 1) for i in range(len(triangles)))
    text += "  }\n  face groups { 1 #1, { %s }; }\n}\n" % faces
    return text


def plate(name, texture, width, height, uvs=(0, 0, 1, 1), origin=(0.5, 0.5)):
    """A rectangle width by height; origin is the point of it at the model's origin, as fractions
    of its size from the bottom left."""
    mesh = FlatMesh(name, texture)
    left, bottom = -width * origin[0], -height * origin[1]
    u0, v0, u1, v1 = uvs
    corners = [mesh.vertex(left, bottom, u0, v1), mesh.vertex(left, bottom + height, u0, v0),
               mesh.vertex(left + width, bottom + height, u1, v0), mesh.vertex(left + width, bottom, u1, v1)]
    mesh.quad(*corners)
    return mesh


def tinted_font(demo, comment, rgb, source="dejavu16"):
    """A DejaVu atlas's font file of the demo (gui/fonts/<source>.fnt, by default the 16-pixel one)
    with its glyphs in the colour (0 to 1 each), under the comment's lines, as bytes: font files
    name their characters in the 8-bit code page."""
    with open(demo + "/gui/fonts/%s.fnt" % source, encoding="latin-1") as f:
        lines = f.read().split("\n")
    body = [line for line in lines if not line.startswith("//")]
    texture_line = body.index("texture %s_a.tga" % source)
    text = ["// " + line for line in comment.split("\n")]
    text += body[:texture_line + 1] + ["colour " + " ".join(num(c) for c in rgb)] + body[texture_line + 1:]
    return "\n".join(text).encode("latin-1")


def steady_scale(value):
    """An animation line: the model scaled uniformly, held."""
    return ("    scale uniform\n    {\n        values linear\n        {\n"
            "            %s to %s time 1\n        }\n    }\n" % (num(value), num(value)))


def glow(texture, rgb):
    """An animation line: the model's materials replaced by a self-lit one of the texture in the
    colour (0 to 255 each), held."""
    colour = "( %s , %s , %s )" % tuple(num(c) for c in rgb)
    return ("    material colour fade\n    {\n        texture %s\n        emissive linear\n        {\n"
            "            %s to %s time 1\n        }\n    }\n" % (texture, colour, colour))


def fade(texture, rgb, alpha):
    """An animation line: the model's materials replaced by a self-lit one of the texture in the
    colour at the opacity, held."""
    return ("    material alpha fade\n    {\n        texture %s\n        emissive ( %s , %s , %s )\n"
            "        alpha linear\n        {\n            %s to %s time 1\n        }\n    }\n"
            % ((texture,) + tuple(num(c) for c in rgb) + (num(alpha), num(alpha))))


def edf(comment, mesh_file, animations):
    """A model description: the mesh file beside it and named animations of lines."""
    text = "".join("// %s\n" % line for line in comment.split("\n"))
    text += "model %s\ndistance 1000\n" % mesh_file
    for name, lines in animations:
        text += "animation %s\n{\n%s}\n" % (name, "".join(lines))
    return text


def block(header, lines, indent="    "):
    """A dialog file block: the header line, then the lines in braces; nested blocks are lists."""
    text = header + "\n{\n"
    for line in lines:
        if isinstance(line, tuple):
            inner = block(line[0], line[1], indent)
            text += "".join(indent + l + "\n" for l in inner.rstrip("\n").split("\n"))
        else:
            text += indent + line + "\n"
    return text + "}\n"


def item(tag, prototype=None, lines=()):
    """An item line of a dialog, with its block when it has lines."""
    header = "item %s" % tag + (" : %s" % prototype if prototype else "")
    return (header, list(lines)) if lines else header


def write_files(out, made):
    """Writes each (path under the game root, bytes) into the folder out."""
    for path, body in made:
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(body)
