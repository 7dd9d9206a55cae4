#!/usr/bin/python3
"""Drags files onto a window the way a file manager does, through the XDND protocol:

    xdnd_drag.py WINDOW ROOT_X ROOT_Y PATH...
    xdnd_drag.py --source-vanishes WINDOW ROOT_X ROOT_Y PATH...

WINDOW is a window of the program (its id, as Tk's `winfo id` gives it), inside the
XDND-aware window that takes the drop, and ROOT_X, ROOT_Y the point of the screen where
the files are let go. The paths travel as a text/uri-list of file URIs, their bytes
percent-encoded as a file manager writes them. Prints "accepted" or "refused" as the
window answers the drop, and exits 2 when python3-xlib is missing.

With --source-vanishes, the drag source's window goes away once the window has answered
its first position, as that of a program that crashed mid-drag, and the drag goes on
naming it: the window's answers then go to a window that is gone, and a drag of more
than three types sends it to read their list from that window. Prints "vanished".

The window is named rather than looked for under the point, because tests running side
by side on one display put their windows on top of each other.
"""
import os
import sys
import urllib.parse

try:
    from Xlib import X, Xatom, display
    from Xlib.protocol import event
except ImportError:
    print("python3-xlib is not installed", file=sys.stderr)
    sys.exit(2)

XDND_VERSION = 5


def uri_list(paths):
    uris = ["file://" + urllib.parse.quote(os.fsencode(path), safe="/") for path in paths]
    return "".join(uri + "\r\n" for uri in uris).encode("ascii")


def main():
    arguments = sys.argv[1:]
    vanishes = arguments[0] == "--source-vanishes"
    if vanishes:
        arguments = arguments[1:]
    target_id, root_x, root_y = int(arguments[0], 0), int(arguments[1]), int(arguments[2])
    data = uri_list(arguments[3:])
    d = display.Display()
    atom = d.intern_atom
    target = d.create_resource_object("window", target_id)
    aware = target.get_full_property(atom("XdndAware"), Xatom.ATOM)
    while aware is None:
        target = target.query_tree().parent
        if target.id == X.NONE:
            sys.exit("no XDND-aware window holds the window given")
        aware = target.get_full_property(atom("XdndAware"), Xatom.ATOM)
    version = min(XDND_VERSION, aware.value[0])

    source = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(message, *values):
        values = list(values) + [0] * (5 - len(values))
        target.send_event(event.ClientMessage(window=target, client_type=atom(message), data=(32, values)))
        d.flush()

    send("XdndEnter", source.id, version << 24, atom("text/uri-list"))
    send("XdndPosition", source.id, 0, (root_x << 16) | root_y, X.CurrentTime, atom("XdndActionCopy"))
    dropped = False
    while True:
        e = d.next_event()
        if vanishes and e.type == X.ClientMessage and e.client_type == atom("XdndStatus"):
            gone = source.id
            source.destroy()
            d.sync()
            send("XdndPosition", gone, 0, (root_x << 16) | root_y, X.CurrentTime, atom("XdndActionCopy"))
            send("XdndEnter", gone, (version << 24) | 1, atom("text/uri-list"))  # bit 0: see XdndTypeList
            send("XdndPosition", gone, 0, (root_x << 16) | root_y, X.CurrentTime, atom("XdndActionCopy"))
            send("XdndLeave", gone)
            print("vanished")
            return
        if e.type == X.SelectionRequest:
            answer_selection_request(d, e, data)
        elif e.type == X.ClientMessage and e.client_type == atom("XdndStatus") and not dropped:
            if not e.data[1][1] & 1:
                send("XdndLeave", source.id)
                print("refused")
                return
            send("XdndDrop", source.id, 0, X.CurrentTime)
            dropped = True
        elif e.type == X.ClientMessage and e.client_type == atom("XdndFinished"):
            # The action taken, None for a refused drop. (TkDND marks an accepted drop in
            # bit 1 of l[1], where XDND 5 says bit 0.)
            print("refused" if e.data[1][2] == X.NONE else "accepted")
            return


def answer_selection_request(d, request, data):
    uri_list_atom = d.intern_atom("text/uri-list")
    answer = request.property or request.target  # the property that carries the data
    if request.target == uri_list_atom:
        request.requestor.change_property(answer, uri_list_atom, 8, data)
    else:
        answer = X.NONE
    notify = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                   target=request.target, property=answer)
    request.requestor.send_event(notify)
    d.flush()


if __name__ == "__main__":
    main()
