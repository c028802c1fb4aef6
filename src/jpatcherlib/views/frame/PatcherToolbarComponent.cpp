// The patcher toolbar: its items made from the toolbar description (command
// and menu buttons, separators and spacers), the buttons' state refreshed
// from their commands while the window is active or the mouse is over the
// toolbar, their icons read from the search path, their caption bubbles,
// and the toolbar's own painting. The frame makes it for its view.
#include "jpatcherlib/views/frame/PatcherToolbarComponent.h"

#include <set>

#include "core/files/paths/path.h"
#include "core/kernel/base/strings.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

namespace {

// Builds buttons from the records of a toolbar description and keeps them in step with their
// commands. A factory collects the records, hands out item ids and makes the buttons, whose clicks
// come back to it; the toolbar holds the factory. Refreshing goes through the factory's
// updateToolbar(), reached from the timer, a click, a layout, or a change in the window's activity
// or the mouse's place. A positive id is a record's position plus one and has meaning only for the
// factory that gave it, so the items are cleared before their factory is replaced.
t_symbol *empty()
{
    return gensym("");
}

bool has(t_symbol *s)
{
    return s && s != empty();
}

juce::String text_of(t_symbol *s)
{
    return has(s) ? juce::String::fromUTF8(s->s_name) : juce::String();
}

// The toolkit's ids of the description's separator and spacers.
int id_of_name(t_symbol *name, int position)
{
    // gensym() gives one symbol for each name, so comparing pointers is enough.
    if (name == gensym("-"))
        return juce::ToolbarItemFactory::separatorBarId;
    if (name == gensym(" "))
        return juce::ToolbarItemFactory::spacerId;
    if (name == gensym("--"))
        return juce::ToolbarItemFactory::flexibleSpacerId;
    // Separators and spacers count as positions too: for the names a, -, b the ids are 1, the
    // separator's and 3, and record(3) finds b at index 2. The toolkit's own ids are negative and
    // cannot clash with these.
    return position + 1;
}

// The image that stands for an icon that cannot be shown: its name.
std::unique_ptr<juce::Drawable> text_drawable(t_symbol *name)
{
    auto d = std::make_unique<juce::DrawableText>();
    d->setText(text_of(name));
    d->setColour(juce::Colours::darkslategrey);
    juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12, juce::Font::plain);
    d->setFont(font, true);
    d->setJustification(juce::Justification::centred);
    // At least one pixel wide, so that even an empty name leaves an area that can be scaled.
    float w = std::max(1.0f, font.getStringWidthFloat(d->getText()) + 2);
    d->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0, 0, w, font.getHeight() + 2)));
    return d;
}

} // namespace

// ---- The caption bubble.

ToolbarCaptionComponent::ToolbarCaptionComponent(const juce::String &t, bool enabled)
    : text(t), font(zunLookAndFeelFont(nullptr, 14, false)), enabledLook(enabled)
{
    // The mouse goes through the bubble to whatever lies beneath it.
    setInterceptsMouseClicks(false, false);
}

ToolbarCaptionComponent::~ToolbarCaptionComponent()
{
    setVisible(false);
}

void ToolbarCaptionComponent::showBelow(juce::Component *c)
{
    juce::Point<int> p = c->getScreenPosition();
    showBelowGlobalRect(p.x, p.y, c->getWidth(), c->getHeight());
}

void ToolbarCaptionComponent::showBelowGlobalRect(int x, int y, int w, int h)
{
    below = {x, y, w, h};
    int textWidth = font.getStringWidth(text);
    int width = textWidth + 5;
    int height = (int)(font.getHeight() + 4);
    // For a button at 100, 50 of size 30 by 26 and a text 60 wide, centre is 115, top 78, left 85
    // and width 65.
    int centre = x + w / 2;
    int top = y + h + 2;
    t_rect m = {0, 0, 0, 0};
    // The monitor is the one at a point just below the button, so on several screens the caption
    // stays on the button's side.
    jmonitor_getdisplayrect_forpoint(1, t_pt{(double)centre, (double)(top + h / 2)}, &m);
    int left = centre - textWidth / 2;
    // Sideways the caption slides back onto the monitor: with a right edge at 1440, a caption 65
    // wide starts at 1375 at the latest.
    if (left < (int)m.x)
        left = (int)m.x;
    else if (left + width > (int)(m.x + m.width))
        left = (int)(m.x + m.width) - width;
    // At the bottom it jumps above the button instead of sliding over it: with y 870, a caption 20
    // high and the monitor ending at 900, top changes from 898 to 848.
    if (top < (int)m.y)
        top = (int)m.y;
    else if (top + height > (int)(m.y + m.height))
        top = y - height - 2;
    setBounds(left, top, width, height);
    setVisible(true);
    // Made a desktop window once; later calls only move it.
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
}

void ToolbarCaptionComponent::getShowBelowLocation(int &x, int &y, int &w, int &h) const
{
    x = below.getX();
    y = below.getY();
    w = below.getWidth();
    h = below.getHeight();
}

void ToolbarCaptionComponent::paint(juce::Graphics &g)
{
    g.setColour(enabledLook ? juce::Colours::black.withAlpha(0.75f) : juce::Colours::grey.withAlpha(0.82f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
}

void PatcherToolbarLookAndFeel::drawPopupMenuBackground(juce::Graphics &g, int, int)
{
    juce::Rectangle<int> clip = g.getClipBounds();
    juce::Colour top = juce::Colour::greyLevel(202.0f / 255.0f);
    g.setGradientFill(juce::ColourGradient(top, 0, (float)clip.getY(), top.darker(0.3f), 0, (float)clip.getBottom(),
                                           false));
    g.fillAll();
}

// ---- A button.

PatcherToolbarButton::PatcherToolbarButton(PatcherToolbarComponent *tb, int id, const juce::String &text,
                                           const juce::String &down, std::unique_ptr<juce::Drawable> normal,
                                           std::unique_ptr<juce::Drawable> pressed, t_jcommand *c, bool remove)
    : juce::ToolbarItemComponent(id, text, true), toolbar(tb), image(std::move(normal)),
      downImage(std::move(pressed)), downText(down), command(c), removeCaptionOnClick(remove)
{
    // With the next line, this leaves the keyboard focus where it was when a button is clicked.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setLookAndFeel(&zun_lookandfeel());
}

PatcherToolbarButton::~PatcherToolbarButton()
{
    caption.reset();
    setLookAndFeel(nullptr);
}

void PatcherToolbarButton::mouseEnter(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseEnter(e);
    // Comes before the clue, which takes its words from the caption.
    createCaptionComponent();
    if (command)
        jcommand_showclue(command, gensym(caption ? caption->getText().toRawUTF8() : ""));
}

void PatcherToolbarButton::mouseExit(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseExit(e);
    destroyCaptionComponent();
    if (command)
        if (auto clear = cluewindow_seam().clear)
            clear();
}

void PatcherToolbarButton::visibilityChanged()
{
    juce::ToolbarItemComponent::visibilityChanged();
    // The caption is a window of its own and would not vanish with a hidden button.
    destroyCaptionComponent();
}

bool PatcherToolbarButton::getToolbarItemSizes(int depth, bool, int &preferred, int &minimum, int &maximum)
{
    // All three sizes equal the toolbar's depth, so the button is square and the toolkit can
    // neither stretch nor shrink it.
    preferred = minimum = maximum = depth;
    return true;
}

void PatcherToolbarButton::paintButtonArea(juce::Graphics &g, int width, int height, bool, bool)
{
    // A button that is on but has no second image keeps its normal one.
    juce::Drawable *d = getToggleState() && downImage ? downImage.get() : image.get();
    // Two pixels are left free on each side, so a size of 4 or less leaves nothing to draw in.
    if (!d || width <= 4 || height <= 4)
        return;
    juce::Rectangle<float> area(2, 2, (float)width - 4, (float)height - 4);
    if (isEnabled()) {
        d->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    // A disabled icon is drawn whole into a clear image and then faded to 0.3, so that overlapping
    // shapes fade as one.
    juce::Image faded(juce::Image::ARGB, width - 4, height - 4, true);
    {
        juce::Graphics ig(faded);
        d->drawWithin(ig, faded.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    faded.multiplyAllAlphas(0.3f);
    g.drawImageAt(faded, 2, 2);
}

void PatcherToolbarButton::createCaptionComponent()
{
    // Remembered so that updateCaption() can tell when the words shown no longer fit the button's
    // state.
    captionState = getToggleState() ? 1 : 0;
    caption = std::make_unique<ToolbarCaptionComponent>(getToggleState() ? downText : getButtonText(), isEnabled());
    // The caption object exists even when the button is not on screen, because mouseEnter() reads
    // its text.
    if (isShowing())
        caption->showBelow(this);
}

void PatcherToolbarButton::updateCaption()
{
    // Made anew only when the toggle state has changed; otherwise each refresh by the timer would
    // make the bubble flicker.
    if (caption && captionState != (getToggleState() ? 1 : 0)) {
        destroyCaptionComponent();
        createCaptionComponent();
    }
}

// ---- The item factory.

PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent *tb, t_object *v, t_symbol *id)
    : toolbar(tb), view(v), toolbarId(id)
{
    // A null id is looked up under the empty name. The lambda captures nothing, so it can pass as
    // a plain function, and the factory travels as its second argument. If no toolbar is found, no
    // item is added, and the frame then drops the toolbar.
    if (t_jtoolbar *t = jtoolbar_lookup(id ? id : empty()))
        jtoolbar_funall(
            t, [](t_jtoolbaritem *item, void *me) { ((PatcherToolbarItemFactory *)me)->appendToolbarItem(item); },
            this);
}

t_jtoolbaritem *PatcherToolbarItemFactory::record(int id) const
{
    // Zero, the toolkit's negative ids and ids past the end give null, which callers take as
    // nothing to do.
    return id >= 1 && (size_t)id <= items.size() ? items[(size_t)id - 1] : nullptr;
}

void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids)
{
    for (size_t i = 0; i < items.size(); i++)
        ids.add(id_of_name(items[i]->ti_name, (int)i));
}

void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids)
{
    std::set<int> kinds;
    for (size_t i = 0; i < items.size(); i++) {
        int id = id_of_name(items[i]->ti_name, (int)i);
        // Positive ids are unique by position, but a description may hold many separators; the set
        // makes each of the toolkit's kinds appear once in the list.
        if (id > 0)
            ids.add(id);
        else
            kinds.insert(id);
    }
    for (int id : {separatorBarId, spacerId, flexibleSpacerId})
        if (kinds.count(id))
            ids.add(id);
}

std::unique_ptr<juce::Drawable> PatcherToolbarItemFactory::createDrawableForIcon(t_symbol *icon)
{
    if (!has(icon))
        return nullptr;
    char name[MAX_FILENAME_CHARS];
    // The search gets a writable copy, because the symbol's text is shared by all who use that
    // name.
    strncpy_zero(name, icon->s_name, sizeof name);
    short path = 0;
    t_fourcc type = 0;
    // A failure here or below gives null: createItem() then draws the name for the normal icon and
    // does without a down icon.
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return nullptr;
    char full[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
    if (path_topathname(path, name, full) != 0 || path_nameconform(full, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT))
        return nullptr;
    return juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(conformed)));
}

juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int itemId)
{
    t_jtoolbaritem *r = record(itemId);
    if (!r)
        return nullptr;
    // A command comes before a menu of the same name; the fields below are then read from
    // whichever was found.
    t_jcommand *c = jcommand_lookup(r->ti_name);
    t_jmenu *m = c ? nullptr : jmenu_lookup(r->ti_name);
    t_symbol *caption = c ? c->c_caption : m ? m->m_caption : nullptr;
    t_symbol *label = c ? c->c_label : m ? m->m_label : nullptr;
    t_symbol *icon = c ? c->c_icon : m ? m->m_icon : nullptr;
    t_symbol *downicon = c ? c->c_downicon : m ? m->m_downicon : nullptr;
    t_symbol *downcaption = c ? c->c_downcaption : m ? m->m_downcaption : nullptr;
    // An item that is neither shows its own name.
    juce::String text = has(caption) ? text_of(caption) : has(label) ? text_of(label) : text_of(r->ti_name);
    // Without words of its own, the on state shows the normal text.
    juce::String down = has(downcaption) ? text_of(downcaption) : text;
    // A command chooses through its flag whether a click takes the caption away; for other items
    // it always does.
    bool remove = c ? (c->c_flags & 0x40) != 0 : true;
    std::unique_ptr<juce::Drawable> image = createDrawableForIcon(icon);
    if (!image)
        image = text_drawable(has(icon) ? icon : r->ti_name);
    // The toolkit's toolbar takes ownership of the button returned, so nothing here deletes it.
    auto *button = new PatcherToolbarButton(toolbar, itemId, text, down, std::move(image),
                                            createDrawableForIcon(downicon), c, remove);
    button->addListener(this);
    return button;
}

void PatcherToolbarItemFactory::buttonClicked(juce::Button *b)
{
    auto *button = dynamic_cast<PatcherToolbarButton *>(b);
    t_jtoolbaritem *r = button ? record(button->getItemId()) : nullptr;
    if (!r)
        return;
    t_object *wind = view ? (t_object *)object_method(view, gensym("getwind")) : nullptr;
    // The button's lower left corner in screen coordinates, handed on as the place of the click.
    juce::Point<int> corner = button->localPointToGlobal(juce::Point<int>(0, button->getHeight()));
    if (button->shouldDestroyCaptionOnClick())
        button->destroyCaptionComponent();
    jtoolbaritem_processclick(r, wind, 1, corner.x, corner.y);
    // Shows the command's new state at once instead of at the next timer tick.
    toolbar->updateToolbar();
}

void PatcherToolbarItemFactory::updateToolbar()
{
    // When the window is inactive and the mouse is elsewhere, the buttons are shown disabled
    // without asking their commands.
    bool live = toolbar->getActive() || toolbar->getIsMouseInside();
    for (int i = 0; i < toolbar->getNumItems(); i++) {
        auto *button = dynamic_cast<PatcherToolbarButton *>(toolbar->getItemComponent(i));
        t_jtoolbaritem *r = button ? record(button->getItemId()) : nullptr;
        if (!r)
            continue;
        if (live) {
            // The starting values, off and enabled, hold if the status call writes nothing.
            long state = 0, enabled = 1;
            jtoolbaritem_getstatus(r, view, &state, &enabled);
            button->setEnabled(enabled != 0);
            // Without notification, since a notified change counts as a click in the toolkit and
            // would run the command from a mere refresh.
            button->setToggleState(state != 0, juce::dontSendNotification);
        } else {
            button->setEnabled(false);
        }
        button->updateCaption();
    }
}

// ---- The toolbar.

// Follows the mouse over the toolbar and its buttons.
class PatcherToolbarComponent::MouseListener : public juce::MouseListener {
public:
    // The second argument, true, brings in events of the buttons as well, which otherwise cover
    // most of the toolbar.
    explicit MouseListener(PatcherToolbarComponent *t) : toolbar(t) { toolbar->addMouseListener(this, true); }
    ~MouseListener() override { toolbar->removeMouseListener(this); }
    void mouseEnter(const juce::MouseEvent &) override { toolbar->setIsMouseInside(true); }
    void mouseExit(const juce::MouseEvent &) override { toolbar->setIsMouseInside(false); }

private:
    PatcherToolbarComponent *toolbar;
};

PatcherToolbarComponent::PatcherToolbarComponent(t_object *v) : view(v)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setLookAndFeel(&zun_lookandfeel());
    init();
    mouseListener = std::make_unique<MouseListener>(this);
}

PatcherToolbarComponent::~PatcherToolbarComponent()
{
    // The listener goes first, because its destructor still calls the toolbar. The items go before
    // the factory: clear() lays the toolbar out again, and resized() without a factory would build
    // everything anew.
    mouseListener.reset();
    clear();
    factory.reset();
    stopTimer();
    setLookAndFeel(nullptr);
}

void PatcherToolbarComponent::init()
{
    if (factory)
        return;
    t_symbol *id = view ? object_attr_getsym(view, gensym("toolbarid")) : nullptr;
    // The factory must be in place before addDefaultItems(), which asks it for ids and buttons and
    // also lays the toolbar out; resized() then finds the factory and does not enter init() again.
    factory = std::make_unique<PatcherToolbarItemFactory>(this, view, id);
    addDefaultItems(*factory);
    for (int i = 0; i < getNumItems(); i++)
        getItemComponent(i)->setMouseClickGrabsKeyboardFocus(false);
    hookOverflowButton();
}

// The toolkit's menu of the items that do not fit is drawn in the
// toolbar's own grey.
void PatcherToolbarComponent::hookOverflowButton()
{
    // Among the toolbar's children, a button that is not a toolbar item is the toolkit's overflow
    // button.
    for (juce::Component *child : getChildren())
        if (auto *b = dynamic_cast<juce::Button *>(child); b && !dynamic_cast<juce::ToolbarItemComponent *>(child))
            b->setLookAndFeel(&overflowLook);
}

void PatcherToolbarComponent::toolbarChanged()
{
    clear();
    // init() returns at once while a factory exists, so dropping the old one is what lets the new
    // description be read.
    factory.reset();
    init();
    resized();
}

void PatcherToolbarComponent::updateToolbar()
{
    if (factory)
        factory->updateToolbar();
}

void PatcherToolbarComponent::setActive(bool flag)
{
    if (flag == active)
        return;
    active = flag;
    updateTimer();
    updateToolbar();
    repaint();
}

void PatcherToolbarComponent::setIsMouseInside(bool flag)
{
    if (flag == mouseInside)
        return;
    mouseInside = flag;
    updateTimer();
    updateToolbar();
    repaint();
}

void PatcherToolbarComponent::updateTimer()
{
    // The mouse alone does not start the timer: over an inactive window's toolbar the buttons are
    // refreshed when the mouse enters, not at intervals.
    if (isVisible() && active) {
        startTimer(k_refreshInterval);
        return;
    }
    // A last refresh before stopping, so that the buttons turn disabled when the window loses its
    // active state, unless the mouse is over them.
    updateToolbar();
    stopTimer();
}

void PatcherToolbarComponent::visibilityChanged()
{
    juce::Toolbar::visibilityChanged();
    updateTimer();
}

void PatcherToolbarComponent::timerCallback()
{
    updateToolbar();
}

void PatcherToolbarComponent::resized()
{
    if (!factory)
        init();
    updateToolbar();
    hookOverflowButton();   // a change of look makes the toolkit's button anew
    // Comes last, so that the toolkit places items that already exist and are up to date.
    juce::Toolbar::resized();
}

void PatcherToolbarComponent::paint(juce::Graphics &g)
{
    // An active toolbar is darker, grey 202 against 232, with a stronger gradient. The gradient
    // runs across the short side: downwards when horizontal, to the right when vertical.
    juce::Colour base = juce::Colour::greyLevel((active ? 202.0f : 232.0f) / 255.0f);
    juce::Colour second = base.darker(active ? 0.3f : 0.1f);
    bool vertical = isVertical();
    g.setGradientFill(juce::ColourGradient(base, 0, 0, second, vertical ? (float)getWidth() : 0,
                                           vertical ? 0 : (float)getHeight(), false));
    g.fillAll();
}
