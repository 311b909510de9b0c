// Balloon pages: reports the page's size to the viewer once, when the page and all its pictures
// have loaded and the channel to the viewer is ready.
(function () {
    var context = null;
    var loaded = false;
    var sent = false;

    function report() {
        if (sent || !loaded || !context)
            return;
        sent = true;
        var root = document.documentElement;
        context.onMsg(root.scrollWidth + "," + root.scrollHeight + ",-1,-1");
    }

    // Called by the page's media as each one loads; the size is final only after "load".
    window.fnLoaded = function (element) {
        report();
    };

    new QWebChannel(qt.webChannelTransport, function (channel) {
        context = channel.objects.context;
        report();
    });
    window.addEventListener("load", function () {
        loaded = true;
        report();
    });
})();
