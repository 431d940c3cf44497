// Fills the window's height with the table of that id, so the page does not scroll.
function setFullHeight(id) {
    var table = document.getElementById(id);
    if (table) {
        table.style.height = (document.documentElement.clientHeight || document.body.clientHeight) + "px";
    }
}

// Lightens a picture under the mouse (state 1) and restores it (state 0).
function changeImageState(image, state) {
    image.style.opacity = state == 1 ? "0.8" : "1";
}
