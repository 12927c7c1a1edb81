// The views' names, which the programs' options and the page take; apart
// from the pictures, so that the option parsers need nothing else.
#include <algorithm>
#include <iterator>

#include "hosts/shared/picture/stereo_view.h"

namespace frontend {
namespace {

struct NamedView {
  StereoView view;
  std::string_view name;
};
// Parsing, naming and listing all read this table, so a new view needs a row here and a place in
// NextStereoView's order.
constexpr NamedView kViews[] = {
    {StereoView::kAnaglyph, "anaglyph"},
    {StereoView::kLeft, "left"},
    {StereoView::kRight, "right"},
    {StereoView::kSideBySide, "side-by-side"},
    {StereoView::kSideBySideHalf, "side-by-side-half"},
    {StereoView::kCrossEye, "cross-eye"},
    {StereoView::kWiggle, "wiggle"},
};

}  // namespace

// The match is exact, case included: "Left" gives nullopt.
std::optional<StereoView> ParseStereoView(std::string_view name) {
  for (const NamedView& v : kViews) {
    if (v.name == name) return v.view;
  }
  return std::nullopt;
}

// The name points at a string literal, so it stays valid; a view without a row gives an empty one.
std::string_view StereoViewName(StereoView view) {
  for (const NamedView& v : kViews) {
    if (v.view == view) return v.name;
  }
  return {};
}

std::string StereoViewNames(std::string_view separator) {
  std::string names;
  for (const NamedView& v : kViews) {
    // The separator goes before each name but the first, so none trails.
    if (!names.empty()) names += separator;
    names += v.name;
  }
  return names;
}

StereoView NextStereoView(StereoView view) {
  constexpr StereoView kOrder[] = {StereoView::kAnaglyph,       StereoView::kWiggle,
                                   StereoView::kSideBySide,     StereoView::kCrossEye,
                                   StereoView::kSideBySideHalf, StereoView::kLeft,
                                   StereoView::kRight};
  const auto* at = std::find(std::begin(kOrder), std::end(kOrder), view);
  // The last view and one not found both lead to the anaglyph. The end test comes first, so that
  // at + 1 is never formed from the end.
  return at == std::end(kOrder) || at + 1 == std::end(kOrder) ? kOrder[0] : *(at + 1);
}

}  // namespace frontend
