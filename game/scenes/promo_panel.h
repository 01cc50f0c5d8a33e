// The promotion page and the promotion icon, on a canvas of their own over the screens: the
// page (hidden until the feed's pictures are ready) is a full-screen picture with a close
// button; the icon is a small pulsing picture at the menu's left edge.
#pragma once

class MenuAdPage;
class ShowInGameIcon;

struct PromoPanelRefs {
  MenuAdPage* page = nullptr;
  ShowInGameIcon* icon = nullptr;
};

PromoPanelRefs BuildPromoPanel(int sortingOrder = 25);
