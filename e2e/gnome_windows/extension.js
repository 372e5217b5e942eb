// Writes into the shell's log, for the end-to-end tests, where each window is
// put and where it is drawn: as its first frame is drawn and each time it
// moves or changes its size, its title, its frame (the compositor's place for
// it), where its picture is drawn (the actor's place and its buffer's), and
// the frame of the window it belongs to, if any. Each window is named by the
// compositor's number for it.
/* exported init */

class WhereWindowsAre {
  enable() {
    this._created = global.display.connect('window-created', (display, window) => this._watch(window));
  }

  disable() {
    global.display.disconnect(this._created);
  }

  _watch(window) {
    const actor = window.get_compositor_private();
    if (actor)
      actor.connect('first-frame', () => this._tell('drawn', window));
    window.connect('position-changed', () => this._tell('moved', window));
    window.connect('size-changed', () => this._tell('sized', window));
  }

  _tell(what, window) {
    const rect = r => `${r.x},${r.y},${r.width},${r.height}`;
    const actor = window.get_compositor_private();
    const parent = window.get_transient_for();
    const drawn = actor ? `${actor.x},${actor.y}` : '-';
    const over = parent ? ` over ${rect(parent.get_frame_rect())} "${parent.get_title()}"` : '';
    log(`where-windows-are: ${what} window ${window.get_id()} frame ${rect(window.get_frame_rect())} ` +
        `buffer ${rect(window.get_buffer_rect())} actor ${drawn}${over} "${window.get_title()}"`);
  }
}

function init() {
  return new WhereWindowsAre();
}
