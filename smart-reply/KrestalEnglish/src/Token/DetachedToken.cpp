/*
 * Deep-copies a token subtree so it no longer depends on the factory pool or on shared symbol
 * sets. Each node owns a copy of its symbols and a vector of child copies, and children is then
 * rebuilt to point into that vector; every constructor and assignment restores this pairing.
 */
#include "Token/DetachedToken.h"

#include <utility>

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {
// Copies the whole symbol set, so later changes made through the envelope never reach the source
// token's set.
FlyweightEnvelope<FeatureSet> owned_copy(const FeatureSet* symbols) {
  return FlyweightEnvelope<FeatureSet>::owning(new FeatureSet(*symbols));
}
}  // namespace

DetachedToken::DetachedToken(Token* const& token)
    : Token(owned_copy(token->symbols()), token->begin, token->end, token->type) {
  detached_children.reserve(token->children.size());
  // Each child is detached through this same constructor, so the entire subtree is copied
  // depth-first.
  for (Token* child : token->children) detached_children.emplace_back(child);
  point_children_at_copies();
}

DetachedToken::DetachedToken(const DetachedToken& other)
    : Token(owned_copy(other.symbols()), other.begin, other.end, other.type),
      detached_children(other.detached_children) {
  point_children_at_copies();
}

DetachedToken::DetachedToken(DetachedToken&& other) noexcept
    : Token(std::move(other.features), other.begin, other.end, std::move(other.type)),
      detached_children(std::move(other.detached_children)) {
  // Moving the vector keeps its elements where they are, so the child pointers stay valid.
  children = std::move(other.children);
  other.children.clear();
  other.detached_children.clear();
}

DetachedToken& DetachedToken::operator=(const DetachedToken& other) {
  if (this != &other) {
    // Copies first, then moves in: if the copy throws, this token is left unchanged.
    DetachedToken copy(other);
    *this = std::move(copy);
  }
  return *this;
}

DetachedToken& DetachedToken::operator=(DetachedToken&& other) noexcept {
  if (this != &other) {
    begin = other.begin;
    end = other.end;
    type = std::move(other.type);
    features = std::move(other.features);
    detached_children = std::move(other.detached_children);
    children = std::move(other.children);
    // Clearing the source leaves it with no children, not pointers into a vector it no longer
    // holds.
    other.children.clear();
    other.detached_children.clear();
  }
  return *this;
}

DetachedToken::~DetachedToken() {}

void DetachedToken::point_children_at_copies() {
  children.clear();
  children.reserve(detached_children.size());
  for (DetachedToken& child : detached_children) children.push_back(&child);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
