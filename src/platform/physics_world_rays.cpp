// The physics world's rays: cast one at a time or in groups, with their two shortcuts (a static
// mesh's cell index, and the broadphase gathered once for a group), each giving Bullet's own hit.
#include "platform/internal/physics_world_impl.h"

#include <algorithm>
#include <array>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/collider.h"
#include "platform/internal/mesh_ray_index.h"
#include "platform/rigid_body.h"
#include "platform/static_mesh_shape.h"

namespace splitrace::platform {

using namespace physics_detail;

const MeshRayIndex* StandaloneEntry::mesh_ray_index() {
    return kind == Kind::Static && mesh_shape ? mesh_shape->ray_index() : nullptr;
}

namespace {

// What Bullet's ray test does with a static triangle mesh it meets (rayTestSingleInternal), with the
// mesh's tree walked through its index: the ray taken into the mesh's axes, each triangle hit told
// to the result in world axes. Only for a mesh whose world axes are the world's own: then taking
// the ray in and the normal out are exact, whatever order Bullet's build sums them in, and the
// result is Bullet's to the bit. Returns false, having done nothing, for any other mesh.
bool in_world_axes(const btCollisionObject& object) {
    return object.getWorldTransform().getBasis() == btMatrix3x3::getIdentity();
}

// Each triangle hit, told to the ray's result in world axes.
struct MeshHits : btTriangleRaycastCallback {
    MeshHits(const btVector3& from_local, const btVector3& to_local, btCollisionWorld::RayResultCallback& r,
             const btCollisionObject& o)
        : btTriangleRaycastCallback(from_local, to_local, r.m_flags), result(r), object(o) {
        m_hitFraction = result.m_closestHitFraction;
    }
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo shape_info;
        shape_info.m_shapePart = part;
        shape_info.m_triangleIndex = triangle;
        const btVector3 normal_in_world = object.getWorldTransform().getBasis() * normal;
        btCollisionWorld::LocalRayResult ray(&object, &shape_info, normal_in_world, fraction);
        return result.addSingleResult(ray, true);
    }
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject& object;
};

bool ray_test_indexed_mesh(const MeshRayIndex& index, const btCollisionObject& object, const btVector3& from,
                           const btVector3& to, btCollisionWorld::RayResultCallback& result) {
    if (!in_world_axes(object)) return false;
    const btTransform to_mesh = object.getWorldTransform().inverse();
    MeshHits hits(to_mesh * from, to_mesh * to, result, object);
    index.ray_cast(hits, hits.m_from, hits.m_to);
    return true;
}

}  // namespace

namespace physics_detail {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& f, const btVector3& t, int mask, const btCollisionObject* skipped, bool by_index)
        : ClosestRayResultCallback(f, t), skip(skipped), indexed(by_index) {
        m_collisionFilterGroup = collision_group::Dynamic;
        m_collisionFilterMask = mask;
    }
    // Whether the ray meets the object at all: not its own car, and within the masks.
    bool admits(btBroadphaseProxy* proxy) const {
        return proxy->m_clientObject != skip && ClosestRayResultCallback::needsCollision(proxy);
    }
    // The object's index, where the ray takes that instead of Bullet's walk of its tree.
    const MeshRayIndex* mesh_index_of(const btCollisionObject& object) const {
        if (!indexed || object.getUserIndex() != static_cast<int>(Kind::Static)) return nullptr;
        return static_cast<StandaloneEntry*>(object.getUserPointer())->mesh_ray_index();
    }
    // Called for each object the broadphase meets, in its order, just before Bullet would test
    // the object: a static mesh with an index is tested here instead, at the same place in the
    // order, and Bullet is told to skip it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!admits(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const MeshRayIndex* index = mesh_index_of(*object);
        // The callback is ours and not const; Bullet only hands it out as const here.
        auto& self = const_cast<RayCallback&>(*this);
        return !(index && ray_test_indexed_mesh(*index, *object, m_rayFromWorld, m_rayToWorld, self));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normal_in_world);
    }
    const btCollisionObject* skip;
    bool indexed;
    int child = -1;
};

}  // namespace physics_detail

namespace {

// Rays a group takes at a time: a car's wheels.
constexpr std::size_t ray_group = 8;

}  // namespace

// Whether the gathering holds for a ray from `from` to `to`.
bool PhysicsWorld::Impl::gathered_for(const btVector3& from, const btVector3& to) const {
    const RayCandidates& gathered = ray_candidates;
    if (gathered.epoch != broadphase_epoch) return false;
    for (int a = 0; a < 3; ++a)
        if (std::min(from[a], to[a]) < gathered.low[a] || std::max(from[a], to[a]) > gathered.high[a]) return false;
    return true;
}

std::optional<RayHit> PhysicsWorld::Impl::hit_of(const RayCallback& callback, Vec3 from, Vec3 to) const {
    if (!callback.hasHit()) return std::nullopt;
    RayHit hit;
    hit.point = from_bt(callback.m_hitPointWorld);
    hit.normal = glm::normalize(from_bt(callback.m_hitNormalWorld));
    hit.distance = glm::length(to - from) * callback.m_closestHitFraction;
    // A ray into a compound reports the child; into a mesh the triangle, which is not a collider.
    const bool body = callback.m_collisionObject->getUserIndex() == static_cast<int>(Kind::Body);
    hit.collider = collider_of(callback.m_collisionObject, body ? callback.child : 0);
    return hit;
}

// Stage by stage across the rays: each ray meets the leaves in the same order and is tested the
// same way as alone.
void PhysicsWorld::Impl::ray_test_gathered(std::span<RayCallback* const> rays) const {
    if (rays.empty()) return;
    struct Ray {
        btVector3 inverse;
        unsigned int signs[3];
        btScalar lambda_max;
        btTransform from_pose, to_pose;
    };
    std::array<Ray, ray_group> set_up;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const btVector3& from = rays[k]->m_rayFromWorld;
        const btVector3& to = rays[k]->m_rayToWorld;
        Ray& r = set_up[k];
        btVector3 direction = to - from;
        direction.normalize();
        for (int a = 0; a < 3; ++a) {
            r.inverse[a] = direction[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[a];
            r.signs[a] = r.inverse[a] < 0.0;
        }
        r.lambda_max = direction.dot(to - from);
        r.from_pose.setIdentity();
        r.from_pose.setOrigin(from);
        r.to_pose.setIdentity();
        r.to_pose.setOrigin(to);
    }
    const btCollisionObject* skip = rays[0]->skip;
    const btVector3 no_box(0.0f, 0.0f, 0.0f);
    std::array<std::optional<MeshHits>, ray_group> hits;
    std::array<MeshRayIndex::Cast, ray_group> casts;
    for (const btDbvtNode* leaf : ray_candidates.leaves) {
        auto* object = static_cast<btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
        if (object == skip) continue;
        const btVector3 bounds[2] = {leaf->volume.Mins() - no_box, leaf->volume.Maxs() - no_box};
        const MeshRayIndex* index = nullptr;
        btTransform to_mesh = btTransform::getIdentity();
        std::size_t meshed = 0;
        for (std::size_t k = 0; k < rays.size(); ++k) {
            RayCallback& result = *rays[k];
            const Ray& r = set_up[k];
            btScalar t = 1.0f;
            if (!btRayAabb2(result.m_rayFromWorld, r.inverse, r.signs, bounds, t, 0.0f, r.lambda_max)) continue;
            if (result.m_closestHitFraction == btScalar(0.0f)) continue;
            if (!result.admits(object->getBroadphaseHandle())) continue;
            if (meshed == 0) {
                index = result.mesh_index_of(*object);
                if (index && !in_world_axes(*object)) index = nullptr;
                if (index) to_mesh = object->getWorldTransform().inverse();
            }
            if (!index) {
                btCollisionWorld::rayTestSingle(r.from_pose, r.to_pose, object, object->getCollisionShape(),
                                                object->getWorldTransform(), result);
                continue;
            }
            MeshHits& h = hits[meshed].emplace(to_mesh * result.m_rayFromWorld, to_mesh * result.m_rayToWorld, result, *object);
            casts[meshed++] = {&h, &h.m_from, &h.m_to};
        }
        if (meshed) index->ray_cast(std::span<const MeshRayIndex::Cast>(casts.data(), meshed));
    }
}

std::optional<RayHit> PhysicsWorld::ray_cast(Vec3 from, Vec3 to, int mask, const RigidBody* ignore) {
    const Ray ray{from, to};
    std::optional<RayHit> hit;
    ray_cast(std::span<const Ray>(&ray, 1), std::span<std::optional<RayHit>>(&hit, 1), mask, ignore);
    return hit;
}

void PhysicsWorld::ray_cast(std::span<const Ray> rays, std::span<std::optional<RayHit>> hits, int mask,
                            const RigidBody* ignore) {
    sync();
    const btCollisionObject* skip = ignore ? ignore->native() : nullptr;
    for (std::size_t first = 0; first < rays.size() && first < hits.size(); first += ray_group) {
        const std::size_t count = std::min({ray_group, rays.size() - first, hits.size() - first});
        std::array<std::optional<RayCallback>, ray_group> callbacks;
        std::array<RayCallback*, ray_group> gathered;
        std::size_t gathered_count = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const Ray& ray = rays[first + k];
            RayCallback& callback =
                callbacks[k].emplace(to_bt(ray.from), to_bt(ray.to), mask, skip, impl_->ray_shortcuts.mesh_index);
            if (!impl_->bullet) continue;
            if (impl_->gathered_for(callback.m_rayFromWorld, callback.m_rayToWorld))
                gathered[gathered_count++] = &callback;
            else
                impl_->bullet->world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
        }
        impl_->ray_test_gathered(std::span<RayCallback* const>(gathered.data(), gathered_count));
        for (std::size_t k = 0; k < count; ++k)
            hits[first + k] = impl_->hit_of(*callbacks[k], rays[first + k].from, rays[first + k].to);
    }
}

void PhysicsWorld::set_ray_shortcuts(RayShortcuts shortcuts) {
    impl_->ray_shortcuts = shortcuts;
    impl_->ray_candidates.epoch = ~0ul;
}

void PhysicsWorld::prepare_rays(Vec3 low, Vec3 high) {
    sync();
    Impl::RayCandidates& gathered = impl_->ray_candidates;
    gathered.epoch = ~0ul;
    gathered.leaves.clear();
    if (!impl_->bullet || !impl_->ray_shortcuts.gathering) return;
    // A leaf that a ray inside the box can meet lies within rounding of the ray, so within this of
    // the box; past it, none can.
    const float reach = std::max({glm::length(low), glm::length(high), 1.0f});
    const Vec3 margin(0.01f + 1e-5f * reach);
    const btDbvtVolume around = btDbvtVolume::FromMM(to_bt(low - margin), to_bt(high + margin));
    struct Gather : btDbvt::ICollide {
        explicit Gather(std::vector<const btDbvtNode*>& l) : leaves(l) {}
        void Process(const btDbvtNode* leaf) override { leaves.push_back(leaf); }
        std::vector<const btDbvtNode*>& leaves;
    } gather(gathered.leaves);
    btDbvtBroadphase& broadphase = impl_->bullet->broadphase;
    for (const btDbvt& set : broadphase.m_sets) set.collideTV(set.m_root, around, gather);
    gathered.low = to_bt(low);
    gathered.high = to_bt(high);
    gathered.epoch = impl_->broadphase_epoch;
}

}  // namespace splitrace::platform
