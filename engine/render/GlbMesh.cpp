/*
 * Parses a .glb held in memory and flattens its triangles into one Mesh. LoadGlbMesh checks the
 * header, lets tinygltf parse, then has Builder walk the node tree; addNode accumulates transforms
 * and addPrimitive appends the transformed vertices and indices to shared arrays. Accessor data is
 * reached through Open, which checks it against its buffer, and is then read with Component or
 * Index. Problems found on the way are thrown as GlbError and become a null result with a reason
 * in LoadGlbMesh.
 */
#include "engine/render/GlbMesh.h"

#include <cstring>
#include <fstream>

#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#include <stdexcept>

namespace bv {

namespace {

using tinygltf::Accessor;
using tinygltf::Model;

// A type of its own, so that the catch in LoadGlbMesh takes only this loader's rejections and lets
// other exceptions through.
class GlbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns 0 for a type the readers below do not handle, which Open turns into an error.
int ComponentBytes(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// The bytes of each element of an accessor, checked against its buffer.
struct View {
    const uint8_t* data = nullptr;
    size_t stride = 0, count = 0;
    int componentType = 0, components = 0;
    bool normalized = false;
};

// Resolves accessor, buffer view and buffer in turn, checking each index before it is used. The
// View points into the model's own buffer, so it must not outlive the model. The what text names
// the attribute in error messages.
View Open(const Model& m, int index, const char* what) {
    if (index < 0 || size_t(index) >= m.accessors.size()) throw GlbError(std::string(what) + ": no such accessor");
    const Accessor& a = m.accessors[size_t(index)];
    if (a.sparse.isSparse) throw GlbError(std::string(what) + ": sparse accessors are not supported");
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
        throw GlbError(std::string(what) + ": accessor without a buffer view");
    const auto& bv = m.bufferViews[size_t(a.bufferView)];
    if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size()) throw GlbError(std::string(what) + ": no such buffer");
    const auto& buffer = m.buffers[size_t(bv.buffer)].data;
    View v;
    v.componentType = a.componentType;
    v.components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    v.normalized = a.normalized;
    v.count = a.count;
    int cb = ComponentBytes(a.componentType);
    if (cb == 0 || v.components <= 0) throw GlbError(std::string(what) + ": unknown component type");
    size_t element = size_t(cb) * size_t(v.components);
    // A byteStride of 0 means tightly packed elements.
    v.stride = bv.byteStride ? bv.byteStride : element;
    size_t start = bv.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride. Ten VEC3 floats at stride 24
    // need 24 * 9 + 12 = 228 bytes; an empty accessor needs none.
    size_t need = v.count == 0 ? 0 : v.stride * (v.count - 1) + element;
    if (a.byteOffset + need > bv.byteLength || bv.byteOffset + bv.byteLength > buffer.size())
        throw GlbError(std::string(what) + ": accessor runs past its buffer");
    v.data = buffer.data() + start;
    return v;
}

// Reads component c of element i as a float. Normalized integers map to 0..1 or -1..1, so an
// unsigned byte of 255 gives 1. Values are copied with memcpy because the data need not be aligned
// for its type.
float Component(const View& v, size_t i, int c) {
    const uint8_t* p = v.data + v.stride * i;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p + 4 * c, 4); return f; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return v.normalized ? p[c] / 255.0f : float(p[c]);
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            float f = float(int8_t(p[c]));
            // A signed byte reaches -128, and -128 / 127 falls just below -1, so it is clamped.
            // The short case does the same for -32768.
            return v.normalized ? std::max(f / 127.0f, -1.0f) : f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s; std::memcpy(&s, p + 2 * c, 2);
            return v.normalized ? s / 65535.0f : float(s);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s; std::memcpy(&s, p + 2 * c, 2);
            return v.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t u; std::memcpy(&u, p + 4 * c, 4); return float(u); }
        default: return 0;
    }
}

// Kept apart from Component because a float cannot hold every 32-bit index exactly: 16777217 would
// become 16777216.
uint32_t Index(const View& v, size_t i) {
    const uint8_t* p = v.data + v.stride * i;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, p, 2); return s; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t u; std::memcpy(&u, p, 4); return u; }
        default: throw GlbError("indices must be unsigned integers");
    }
}

// A full matrix takes precedence over translation, rotation and scale. It is copied element by
// element, so it relies on Matrix4x4 storing its values in glTF's column-major order.
Matrix4x4 NodeMatrix(const tinygltf::Node& n) {
    Matrix4x4 m;
    if (n.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i) m.m[i] = float(n.matrix[size_t(i)]);
        return m;
    }
    Vector3 t, s{1, 1, 1};
    Quaternion r;
    if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    if (n.rotation.size() == 4)
        r = Quaternion(float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])).normalized();
    return Matrix4x4::TRS(t, r, s);
}

// Collects all primitives into parallel arrays. After each addPrimitive, normals, uvs and colors
// are as long as positions, whether or not the primitive had them; the any flags record whether at
// least one did.
struct Builder {
    explicit Builder(const Model& m) : model(m) {}
    const Model& model;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
    std::vector<uint32_t> indices;
    bool anyNormals = false, anyUvs = false, anyColors = false;

    void addPrimitive(const tinygltf::Primitive& p, const Matrix4x4& world) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES) return;  // lines and points are not drawn as meshes
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) throw GlbError("a primitive without POSITION");
        View vp = Open(model, pos->second, "POSITION");
        if (vp.components != 3) throw GlbError("POSITION must be a VEC3");
        // The primitive's own indices start at 0, so base is what later shifts them to its place
        // in the merged arrays. The check below keeps every shifted index within 32 bits.
        size_t base = positions.size(), n = vp.count;
        if (base + n > UINT32_MAX) throw GlbError("too many vertices");
        // Normals need the inverse transpose to stay perpendicular under uneven scale: with x
        // scaled by 2, the direction (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
        Matrix4x4 normalMatrix = world.inverse().transpose();
        for (size_t i = 0; i < n; ++i) {
            Vector3 v = world.MultiplyPoint3x4({Component(vp, i, 0), Component(vp, i, 1), Component(vp, i, 2)});
            // z is mirrored after the world transform, so node matrices are combined entirely in
            // glTF's own axes.
            positions.push_back({v.x, v.y, -v.z});
        }
        // Returns false for an absent attribute and throws for one whose count differs from
        // POSITION, since vertex i must mean the same vertex in each array.
        auto read = [&](const char* name, int minComponents, auto&& fn) {
            auto it = p.attributes.find(name);
            if (it == p.attributes.end()) return false;
            View v = Open(model, it->second, name);
            if (v.count != n || v.components < minComponents) throw GlbError(std::string(name) + " does not match POSITION");
            for (size_t i = 0; i < n; ++i) fn(v, i);
            return true;
        };
        normals.resize(base);
        if (read("NORMAL", 3, [&](const View& v, size_t i) {
                Vector3 d = normalMatrix.MultiplyVector({Component(v, i, 0), Component(v, i, 1), Component(v, i, 2)}).normalized();
                normals.push_back({d.x, d.y, -d.z});
            }))
            anyNormals = true;
        // Fills up for a primitive without normals, so that the next primitive's data still lines
        // up with its positions.
        normals.resize(base + n);
        uvs.resize(base);
        if (read("TEXCOORD_0", 2, [&](const View& v, size_t i) {
                // glTF's texture origin is the top-left corner; ours is the bottom-left.
                uvs.push_back({Component(v, i, 0), 1.0f - Component(v, i, 1)});
            }))
            anyUvs = true;
        uvs.resize(base + n);
        colors.resize(base);
        if (read("COLOR_0", 3, [&](const View& v, size_t i) {
                // COLOR_0 may be RGB or RGBA; RGB counts as opaque.
                float a = v.components > 3 ? Component(v, i, 3) : 1.0f;
                colors.push_back(Color32::From({Component(v, i, 0), Component(v, i, 1), Component(v, i, 2), a}));
            }))
            anyColors = true;
        // Vertices without a colour become opaque white.
        colors.resize(base + n, Color32(255, 255, 255, 255));

        std::vector<uint32_t> tri;
        if (p.indices >= 0) {
            View vi = Open(model, p.indices, "indices");
            for (size_t i = 0; i < vi.count; ++i) tri.push_back(Index(vi, i));
        } else {
            // Without indices, each three consecutive vertices form a triangle.
            for (size_t i = 0; i < n; ++i) tri.push_back(uint32_t(i));
        }
        if (tri.size() % 3) throw GlbError("a triangle list whose index count is not a multiple of 3");
        // A scale of (-1, 1, 1) has determinant -1. Together with the z mirror that makes two
        // reflections, which cancel, so the order stays. For an unmirrored node with base 100, the
        // triangle 0, 1, 2 is stored as 100, 102, 101.
        bool mirrored = world.determinant() < 0;
        for (size_t i = 0; i < tri.size(); i += 3) {
            for (int k = 0; k < 3; ++k)
                if (tri[i + size_t(k)] >= n) throw GlbError("an index past the primitive's vertices");
            // Mirroring z turns the winding; a node that mirrors turns it back.
            uint32_t a = tri[i], b = tri[i + 1], c = tri[i + 2];
            if (!mirrored) std::swap(b, c);
            indices.insert(indices.end(), {uint32_t(base) + a, uint32_t(base) + b, uint32_t(base) + c});
        }
    }

    // Children get this node's world matrix as their parent. A mesh used by several nodes is
    // appended once for each, with that node's transform.
    void addNode(int index, const Matrix4x4& parent, int depth) {
        if (index < 0 || size_t(index) >= model.nodes.size()) throw GlbError("a scene names a missing node");
        // The depth limit also ends the recursion when a node is its own descendant, which would
        // otherwise never stop.
        if (depth > 64) throw GlbError("nodes nest too deeply (a cycle?)");
        const auto& node = model.nodes[size_t(index)];
        Matrix4x4 world = parent * NodeMatrix(node);
        if (node.mesh >= 0) {
            if (size_t(node.mesh) >= model.meshes.size()) throw GlbError("a node names a missing mesh");
            for (const auto& p : model.meshes[size_t(node.mesh)].primitives) addPrimitive(p, world);
        }
        for (int child : node.children) addNode(child, world, depth + 1);
    }
};

}  // namespace

std::shared_ptr<Mesh> LoadGlbMesh(std::span<const uint8_t> bytes, const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ": " + why;
        return std::shared_ptr<Mesh>();
    };
    // A .glb header is 12 bytes long: the magic, the version and the total length, four bytes
    // each.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a glTF binary (.glb) file");
    // The size is narrowed to unsigned for the parser below.
    if (bytes.size() > UINT32_MAX) return fail("file too large");
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), unsigned(bytes.size()), "")) {
        return fail(err.empty() ? "unreadable glTF" : err);
    }
    try {
        Builder b(model);
        if (!model.scenes.empty()) {
            // A missing or out-of-range default scene falls back to the first one. A file without
            // scenes has its meshes taken untransformed, in the branch below.
            int scene = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size() ? model.defaultScene : 0;
            for (int node : model.scenes[size_t(scene)].nodes) b.addNode(node, Matrix4x4::identity(), 0);
        } else {
            for (const auto& mesh : model.meshes)
                for (const auto& p : mesh.primitives) b.addPrimitive(p, Matrix4x4::identity());
        }
        // Reached for instance when the file holds only lines or points, which addPrimitive skips.
        if (b.indices.empty()) return fail("no triangles in the file");
        auto mesh = Mesh::Create(name);
        mesh->setVertices(std::move(b.positions));
        // An attribute that no primitive had is not set at all, rather than passed on as filler
        // values.
        if (b.anyNormals) mesh->setNormals(std::move(b.normals));
        if (b.anyUvs) mesh->setUv(std::move(b.uvs));
        if (b.anyColors) mesh->setColors32(std::move(b.colors));
        mesh->setTriangles(std::move(b.indices));
        return mesh;
    } catch (const GlbError& e) {
        return fail(e.what());
    }
}

}  // namespace bv
