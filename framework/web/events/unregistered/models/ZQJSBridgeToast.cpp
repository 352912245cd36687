/*
 * Builds a toast in one call; the texts are taken unchecked, so an empty href stays empty.
 */
#include "ZQJSBridgeToast.h"

ZQJSBridgeToast ZQJSBridgeToast::toastWithTitle(const QString& title, const QString& type,
                                                const QString& href) {
    ZQJSBridgeToast toast;
    toast.text = title;
    toast.type = type;
    toast.href = href;
    return toast;
}
