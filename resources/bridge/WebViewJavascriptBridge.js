// Page half of the native bridge. The native side evaluates this file when the
// page asks for it by loading https://__bridge_loaded__ in a frame; pages then
// talk to native code through window.WebViewJavascriptBridge.
;(function () {
    if (window.WebViewJavascriptBridge) {
        return false;
    }
    var QUEUE_URL = 'https://__wvjb_queue_message__';
    var outgoing = [];
    var handlers = {};
    var replyFunctions = {};
    var nextCallbackNumber = 1;
    var deferDispatch = true;
    // Native code opens the bridge once it has delivered what waited for this
    // document; messages evaluated before then are refused and sent again.
    var open = false;

    var messenger = document.createElement('iframe');
    messenger.style.display = 'none';
    (document.documentElement || document.body).appendChild(messenger);

    function post(message) {
        outgoing.push(message);
        messenger.src = QUEUE_URL;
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

    function fetchQueue() {
        var text = JSON.stringify(outgoing);
        outgoing = [];
        return text;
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

    // Messages handed over while dispatch is deferred, in arrival order. Once
    // deferral is switched off, a message still waits behind these, so that
    // native messages are always handled in the order they were sent.
    var pending = [];
    var drainScheduled = false;

    function drain() {
        drainScheduled = false;
        while (pending.length) {
            try {
                dispatch(pending.shift());
            } catch (error) {
                console.error('WebViewJavascriptBridge: a handler failed:', error);
            }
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
        } else {
            dispatch(message);
        }
    }

    window.WebViewJavascriptBridge = {
        registerHandler: registerHandler,
        callHandler: callHandler,
        disableJavascriptAlertBoxSafetyTimeout: disableJavascriptAlertBoxSafetyTimeout,
        _fetchQueue: fetchQueue,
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
