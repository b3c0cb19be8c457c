// The physics world's events: the pairs that touch after a step, and the trigger and collision
// events of those that began or ended, told to the components of both objects.
#include "platform/internal/physics_world_impl.h"

#include <algorithm>
#include <functional>

#include "platform/collider.h"
#include "platform/component.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

using namespace physics_detail;

namespace {

// Which side of a manifold a contact's child index belongs to.
int child_index(const btManifoldPoint& point, bool first) { return first ? point.m_index0 : point.m_index1; }

// The objects whose components hear about a collider: its own, and its body's when that differs.
template <class Visit>
void for_each_listener(Collider& collider, Visit visit) {
    SceneObject* own = &collider.object();
    visit(*own);
    if (RigidBody* body = collider.attached_body(); body && &body->object() != own) visit(body->object());
}

}  // namespace

// The collider a contact or ray touched on a Bullet object.
Collider* PhysicsWorld::Impl::collider_of(const btCollisionObject* object, int child) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == static_cast<int>(Kind::Body)) {
        const auto* e = static_cast<const BodyEntry*>(object->getUserPointer());
        if (e->members.empty()) return nullptr;
        if (child < 0 || child >= static_cast<int>(e->members.size())) child = 0;
        return e->members[static_cast<std::size_t>(child)];
    }
    return static_cast<const StandaloneEntry*>(object->getUserPointer())->collider;
}

const Component* PhysicsWorld::Impl::side_of(const btCollisionObject* object) const {
    if (object->getUserIndex() == static_cast<int>(Kind::Body))
        return static_cast<const BodyEntry*>(object->getUserPointer())->body;
    return static_cast<const StandaloneEntry*>(object->getUserPointer())->collider;
}

RigidBody* PhysicsWorld::Impl::body_of(const btCollisionObject* object) const {
    if (!object || object->getUserIndex() != static_cast<int>(Kind::Body)) return nullptr;
    return static_cast<const BodyEntry*>(object->getUserPointer())->body;
}

void PhysicsWorld::Impl::gather_and_deliver() {
    gather_pairs();
    // A handler may disable a collider; each delivery checks that both sides are still in the world.
    for (const TriggerPair& p : scratch.exited) deliver_trigger(p, false);
    for (const TriggerPair& p : scratch.entered) deliver_trigger(p, true);
    for (const NewContact& n : scratch.fresh) deliver_contact(n);
}

// The pairs touching after the step, against those of the step before: triggers entered and left,
// contacts begun.
void PhysicsWorld::Impl::gather_pairs() {
    // Kept from step to step, so a step that meets no more pairs than before allocates nothing.
    std::vector<TriggerPair>& now_triggers = scratch.triggers;
    std::vector<ContactPair>& now_contacts = scratch.contacts;
    std::vector<NewContact>& fresh = scratch.fresh;
    std::vector<TriggerPair>& entered = scratch.entered;
    std::vector<TriggerPair>& exited = scratch.exited;
    for (auto* list : {&now_triggers, &entered, &exited}) list->clear();
    now_contacts.clear();
    fresh.clear();

    btCollisionDispatcher& dispatcher = bullet->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const bool trigger_a = a->getUserIndex() == static_cast<int>(Kind::Trigger);
        const bool trigger_b = b->getUserIndex() == static_cast<int>(Kind::Trigger);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            if (trigger_a || trigger_b) {
                if (point.getDistance() > 0.0f) continue;
                const btCollisionObject* trigger = trigger_a ? a : b;
                const btCollisionObject* other = trigger_a ? b : a;
                TriggerPair pair{collider_of(trigger, 0), collider_of(other, child_index(point, !trigger_a))};
                if (pair.trigger && pair.other && std::find(now_triggers.begin(), now_triggers.end(), pair) == now_triggers.end())
                    now_triggers.push_back(pair);
            } else {
                if (point.getDistance() > 0.01f) continue;
                const Component* side_a = side_of(a);
                const Component* side_b = side_of(b);
                const ContactPair pair{std::min(side_a, side_b, std::less<>()), std::max(side_a, side_b, std::less<>())};
                if (std::find(now_contacts.begin(), now_contacts.end(), pair) != now_contacts.end()) continue;
                now_contacts.push_back(pair);
                if (std::find(contact_pairs.begin(), contact_pairs.end(), pair) == contact_pairs.end())
                    fresh.push_back({a, b, collider_of(a, point.m_index0), collider_of(b, point.m_index1),
                                     point.getPositionWorldOnB(), point.m_normalWorldOnB});
            }
        }
    }

    for (const TriggerPair& p : now_triggers)
        if (std::find(trigger_pairs.begin(), trigger_pairs.end(), p) == trigger_pairs.end()) entered.push_back(p);
    for (const TriggerPair& p : trigger_pairs)
        if (std::find(now_triggers.begin(), now_triggers.end(), p) == now_triggers.end()) exited.push_back(p);
    trigger_pairs.swap(now_triggers);
    contact_pairs.swap(now_contacts);
}

void PhysicsWorld::Impl::deliver_trigger(const TriggerPair& p, bool enter) {
    const auto send = [enter](Collider& self, Collider& other) {
        for_each_listener(self, [&](SceneObject& o) {
            for (std::size_t i = 0; i < o.components().size(); ++i) {
                Component* c = o.components()[i].get();
                if (!c->is_active_and_enabled()) continue;
                if (enter) c->trigger_enter(other); else c->trigger_exit(other);
                if (!self.in_world_ || !other.in_world_) return;
            }
        });
    };
    if (!p.trigger->in_world_ || !p.other->in_world_) return;
    send(*p.trigger, *p.other);
    if (!p.trigger->in_world_ || !p.other->in_world_) return;
    send(*p.other, *p.trigger);
}

void PhysicsWorld::Impl::deliver_contact(const NewContact& n) {
    if (!n.a || !n.b) return;
    // An earlier handler may have taken a collider or its whole body out of the world, which
    // frees the Bullet object this contact was read from.
    const auto both_still_there = [&n] {
        return n.a->in_world_ && n.b->in_world_ && n.a->native() == n.object_a && n.b->native() == n.object_b;
    };
    if (!both_still_there()) return;
    const auto velocity_at = [](const btCollisionObject* o, const btVector3& point) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb ? rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
    };
    const btVector3 va = velocity_at(n.object_a, n.point);
    const btVector3 vb = velocity_at(n.object_b, n.point);
    const auto send = [&](Collider& self, Collider& other, Vec3 normal, Vec3 relative) {
        Collision collision{&other, &other.object(), other.attached_body(), from_bt(n.point), normal, relative};
        for_each_listener(self, [&](SceneObject& o) {
            for (std::size_t i = 0; i < o.components().size(); ++i) {
                Component* c = o.components()[i].get();
                if (!c->is_active_and_enabled()) continue;
                c->collision_enter(collision);
                if (!self.in_world_ || !other.in_world_) return;
            }
        });
    };
    // Bullet's normal points from b towards a.
    const Vec3 normal_towards_a = from_bt(n.normal_on_b);
    send(*n.a, *n.b, normal_towards_a, from_bt(va - vb));
    if (!both_still_there()) return;
    send(*n.b, *n.a, -normal_towards_a, from_bt(vb - va));
}

}  // namespace splitrace::platform
