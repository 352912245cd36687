// Page half of the native bridge. The native side evaluates this file when the
// page asks for it by loading https://__bridge_loaded__ in a frame; pages then
// talk to native code through window.WebViewJavascriptBridge.
;(function () {
    if (window.WebViewJavascriptBridge) {
        return false;
    }
    var QUEUE_URL = 'https://__wvjb_queue_message__';
    // Chromium drops a frame's navigations beyond 200 in 10 s, and a dropped
    // notice would leave the queue unread: a messenger frame serves far fewer
    // notices than that over its whole life before a fresh one takes over.
    var NOTICES_PER_MESSENGER = 100;
    // One fetch answers with about this many characters at most; the rest is
    // fetched next, so a burst of any size never makes one oversized answer.
    var FETCH_CHARACTERS = 1024 * 1024;

    var outgoing = [];
    var handlers = {};
    var replyFunctions = {};
    var nextCallbackNumber = 1;
    var deferDispatch = true;
    // Native code opens the bridge once it has delivered what waited for this
    // document; messages evaluated before then are refused and sent again.
    var open = false;
    // Native code knows that messages wait and will fetch them: set by a
    // notice or by answering native code that asked, cleared once it has
    // fetched everything. Notices are therefore never sent per message.
    var told = false;
    // Above zero while native code is delivering to the page: it asks after
    // the queue when the delivery returns, so no notice is needed meanwhile.
    var nativeDepth = 0;

    var messenger = null;
    var messengerNotices = 0;

    function replaceMessenger() {
        var retired = messenger;
        messenger = document.createElement('iframe');
        messenger.style.display = 'none';
        (document.documentElement || document.body).appendChild(messenger);
        messengerNotices = 0;
        if (retired && retired.parentNode) {
            retired.parentNode.removeChild(retired);
        }
    }

    function notifyNative() {
        if (!messenger || messengerNotices >= NOTICES_PER_MESSENGER) {
            replaceMessenger();
        }
        messengerNotices++;
        messenger.src = QUEUE_URL;
    }

    function post(message) {
        outgoing.push(message);
        if (told || nativeDepth > 0) {
            return;
        }
        told = true;
        notifyNative();
    }

    function registerHandler(name, handler) {
        handlers[name] = handler;
    }

    function callHandler(name, data, replyFunction) {
        if (arguments.length === 2 && typeof data === 'function') {
            replyFunction = data;
            data = null;
        }
        var message = { handlerName: name, data: data === undefined ? null : data };
        if (replyFunction) {
            var callbackId = 'page_cb_' + (nextCallbackNumber++) + '_' + Date.now();
            replyFunctions[callbackId] = replyFunction;
            message.callbackId = callbackId;
        }
        post(message);
    }

    function disableJavascriptAlertBoxSafetyTimeout() {
        deferDispatch = false;
    }

    // The oldest waiting messages, as one JSON array text of bounded size
    // (at least one message, however large).
    function fetchQueue() {
        var texts = [];
        var characters = 2;
        while (texts.length < outgoing.length) {
            var text = JSON.stringify(outgoing[texts.length]);
            if (texts.length > 0 && characters + text.length + 1 > FETCH_CHARACTERS) {
                break;
            }
            texts.push(text);
            characters += text.length + 1;
        }
        outgoing.splice(0, texts.length);
        told = outgoing.length > 0;
        return '[' + texts.join(',') + ']';
    }

    // Answers native code's question whether messages wait for it to fetch;
    // a yes counts as telling it.
    function queueWaiting() {
        if (outgoing.length === 0) {
            return false;
        }
        told = true;
        return true;
    }

    function dispatch(message) {
        if (message.responseId) {
            var replyFunction = replyFunctions[message.responseId];
            if (replyFunction) {
                delete replyFunctions[message.responseId];
                replyFunction(message.responseData);
            }
            return;
        }
        var answer = function () {};
        if (message.callbackId) {
            var callbackId = message.callbackId;
            answer = function (responseData) {
                post({ handlerName: message.handlerName, responseId: callbackId, responseData: responseData });
            };
        }
        var handler = handlers[message.handlerName];
        if (!handler) {
            console.log('WebViewJavascriptBridge: no handler for message from native:', message.handlerName);
            return;
        }
        handler(message.data, answer);
    }

    function dispatchGuarded(message) {
        try {
            dispatch(message);
        } catch (error) {
            console.error('WebViewJavascriptBridge: a handler failed:', error);
        }
    }

    // Messages handed over while dispatch is deferred, in arrival order. Once
    // deferral is switched off, a message still waits behind these, so that
    // native messages are always handled in the order they were sent.
    var pending = [];
    var drainScheduled = false;

    function drain() {
        drainScheduled = false;
        while (pending.length) {
            dispatchGuarded(pending.shift());
        }
    }

    function handleMessageFromNative(text) {
        var message = JSON.parse(text);
        if (deferDispatch || pending.length) {
            // A handler that opens an alert box would otherwise block the native side.
            pending.push(message);
            if (!drainScheduled) {
                drainScheduled = true;
                setTimeout(drain, 0);
            }
            return;
        }
        nativeDepth++;
        try {
            dispatchGuarded(message);
        } finally {
            nativeDepth--;
        }
    }

    window.WebViewJavascriptBridge = {
        registerHandler: registerHandler,
        callHandler: callHandler,
        disableJavascriptAlertBoxSafetyTimeout: disableJavascriptAlertBoxSafetyTimeout,
        _fetchQueue: fetchQueue,
        _queueWaiting: queueWaiting,
        _handleMessageFromNative: handleMessageFromNative,
        _isOpen: function () { return open; },
        _open: function () { open = true; }
    };

    registerHandler('_disableJavascriptAlertBoxSafetyTimeout', disableJavascriptAlertBoxSafetyTimeout);

    setTimeout(function () {
        var waiting = window.WVJBCallbacks;
        delete window.WVJBCallbacks;
        if (waiting) {
            for (var i = 0; i < waiting.length; i++) {
                waiting[i](window.WebViewJavascriptBridge);
            }
        }
    }, 0);
    return true;
})();
