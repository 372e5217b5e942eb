"""The program as the accessibility bus shows it: what the end-to-end scripts
that talk to it through the bus share."""
import pyatspi


def program():
    """The program's application on the bus, or None while it is not there."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Vantrel":
            return app
    return None
