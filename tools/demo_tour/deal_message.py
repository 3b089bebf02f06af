"""The deal message the tour pastes into 转链: an item link, one of the
emulator's short links and another publisher's tao-token; and the
promotion links the emulator gave the user for its items."""
import json
import urllib.parse
import urllib.request

ITEM_ID = '563141592653'
SHORT_ITEM_ID = '574433221100'
SHORT_CODE = 'tour' + SHORT_ITEM_ID
FOREIGN_TOKEN = '￥AbCd1234Ef￥'
# What the tab shows for each, in the order they stand in the message.
STATUSES = ['converted', 'converted', 'token']
AUCTION_CODE = '/common/code/getAuctionCode.json'


def item_link():
    return f'https://item.taobao.com/item.htm?id={ITEM_ID}'


def short_link(api):
    return f'{api}/h.{SHORT_CODE}'


def text(api):
    return '\n'.join([
        '【禾风好价】今天两件',
        f'加厚珊瑚绒毛毯 {item_link()}',
        f'桌面手机支架 {short_link(api)}',
        f'口令：{FOREIGN_TOKEN}',
    ])


def originals(api):
    """What must not reach a chat once the message is the user's own."""
    return [item_link(), short_link(api), f'/h.{SHORT_CODE}', FOREIGN_TOKEN]


def deal_host(api):
    """The emulator's host, which the program is told counts as a short-link host."""
    return urllib.parse.urlsplit(api).hostname


def promotion_links(api, requests):
    """item id → the short links the emulator answers for it to the user's
    own ad zone (the coupon's and the item's): each promotion-link request
    the program made is asked again, with the program's own cookie."""
    links = {}
    for seen in requests:
        if seen.get('path') != AUCTION_CODE:
            continue
        item = urllib.parse.parse_qs(seen.get('query', '')).get('auctionid', [''])[0]
        again = urllib.request.Request(f'{api}{AUCTION_CODE}?{seen.get("query", "")}',
                                       headers={'Cookie': seen.get('cookie', '')})
        try:
            with urllib.request.urlopen(again, timeout=5) as reply:
                answer = json.load(reply)
        except (OSError, ValueError):
            continue
        data = (answer.get('data') or {}) if answer.get('ok') else {}
        own = [data[key] for key in ('couponShortLinkUrl', 'shortLinkUrl') if data.get(key)]
        if item and own:
            links[item] = own
    return links
