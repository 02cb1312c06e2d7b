#ifndef KRESTAL_TOKEN_DETACHED_TOKEN_H
#define KRESTAL_TOKEN_DETACHED_TOKEN_H

#include <vector>

#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// A token and its whole subtree copied so that it outlives the factory that made the original.
// It owns a deep copy of the symbols and of every descendant; children[i] always points at
// detached_children[i], also after copying or moving.
class DetachedToken : public Token {
 public:
  explicit DetachedToken(Token* const& token);
  DetachedToken(const DetachedToken& other);
  DetachedToken(DetachedToken&& other) noexcept;
  DetachedToken& operator=(const DetachedToken& other);
  DetachedToken& operator=(DetachedToken&& other) noexcept;
  ~DetachedToken() override;

  std::vector<DetachedToken> detached_children;

 private:
  void point_children_at_copies();
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_DETACHED_TOKEN_H
