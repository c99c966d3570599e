#pragma once

// How much of the status-bar progress panel is filled while a transfer runs.
namespace ProgressFill {

// Width in pixels of the filled part for `remaining` of `total` records left: the share already
// done, of the panel's width. Nothing is filled when nothing remains or the total is not
// positive; more remaining than the total never draws past the panel.
int width(int panelWidth, int remaining, int total);

} // namespace ProgressFill
