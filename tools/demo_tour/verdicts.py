"""What each step must show beyond the page's own word: requests the
emulator received, messages the chat windows sent, rows in the program's
store. One entry per step; steps not named here stand on the page's word."""
import sqlite3

import deal_message
from chats import ALL_CHATS, CHAT_SETTLE_SECONDS, QQ_GROUPS, WECHAT_CHAT

TITLES = {
    'bridge': '页面连上程序',
    'window': '标题栏：拖动、双击最大化和还原、最小化',
    'sign-in': '通过登录窗口登录',
    'ad-zone': '检查并一键创建推广站点和推广位',
    'search': '搜索商品',
    'link': '转链（淘口令和短链接）',
    'import': '导入示例商品表',
    'report': '查看报表（到昨天为止的 8 天）',
    'broadcast': '群发到两个 QQ 群和一个微信聊天',
    'broadcast-wechat': '微信聊天窗口收到消息',
    'plan': '存为计划、按时运行，重复保护跳过已发的',
    'interrupt': '再群发一次，第一条送达后强行结束程序',
    'resume': '重新启动后从没发的那条继续，不重复发送',
    'deals': '转链页：线报里的商品链接和短链接换成自己的，删掉别人的淘口令，加入群发',
    'deal-broadcast': '把转好的线报群发出去，聊天窗口收到的是自己的链接',
    'close': '标题栏的关闭按钮结束程序',
    'delivery-log': '本地记录：每个目标三条已送达，三条因重复跳过',
}

# What the emulator must have received during a step for it to count.
EMULATOR_EVIDENCE = {
    'ad-zone': ['/common/adzone/newSelfAdzone2.json', '/common/adzone/adzoneManage.json'],
    'search': ['/items/search.json'],
    'link': ['/common/code/getAuctionCode.json'],
    'report': ['/report/mediaRpt.json'],
    'deals': [deal_message.AUCTION_CODE, f'/h.{deal_message.SHORT_CODE}'],
}


def planned_steps(sign_in, broadcast):
    """The steps of a run, in the order the report lists them."""
    return ['bridge'] + (['sign-in'] if sign_in else []) + \
        ['window', 'ad-zone', 'search', 'link', 'import', 'report'] + \
        (['broadcast', 'broadcast-wechat', 'plan', 'interrupt', 'resume'] if broadcast else []) + \
        ['deals'] + (['deal-broadcast'] if broadcast else []) + \
        ['close'] + (['delivery-log'] if broadcast else [])


def emulator_evidence(name, seen):
    """The paths the step should have made the emulator see and did not."""
    return [path for path in EMULATOR_EVIDENCE.get(name, []) if path not in seen]


# Each verdict(tour, ok, detail) answers (ok, detail, {derived step: (ok, detail)}).

def broadcast(tour, ok, detail):
    before = tour.chat_baseline
    counts = tour.chats.counts_when(lambda now: all(now.get(t, 0) > before.get(t, 0) for t in ALL_CHATS))
    received = sorted(t for t in ALL_CHATS if counts.get(t, 0) > before.get(t, 0))
    ok = ok and all(t in received for t in QQ_GROUPS)
    wechat = WECHAT_CHAT in received
    return ok, f'{detail}（聊天窗口收到：{"、".join(received) or "无"}）', {
        'broadcast-wechat': (wechat, '已收到' if wechat else
                             f'程序报告已送达，但测试聊天窗口 {CHAT_SETTLE_SECONDS} 秒内没有收到')}


def resume(tour, ok, detail):
    # Each chat got the first broadcast and, once, the interrupted one.
    counts = tour.chats.counts_when(lambda now: all(now.get(t, 0) >= 2 for t in ALL_CHATS))
    ok = ok and all(counts.get(t, 0) == 2 for t in ALL_CHATS)
    return ok, detail + '（各聊天窗口共收到：' + '，'.join(f'{t} {counts.get(t, 0)} 条' for t in ALL_CHATS) + '）', {}


def foreign_parts(tour, text, links):
    """What of the pasted originals is still in `text`, and the items none
    of whose own links is."""
    left = [part for part in deal_message.originals(tour.api) if part in text]
    missing = [item for item, own in links.items() if not any(link in text for link in own)]
    return left, missing


def deals(tour, ok, detail):
    # The links the emulator gave the user's own ad zone for the message's
    # two items, asked again as the program asked for them.
    seen = tour.emulator_requests()[tour.steps['deals']['requests']:]
    tour.deal_links = deal_message.promotion_links(tour.api, seen)
    converted = str(tour.steps['deals']['page'].get('converted', ''))
    wanted = {deal_message.ITEM_ID, deal_message.SHORT_ITEM_ID}
    left, missing = foreign_parts(tour, converted, tour.deal_links)
    ok = ok and set(tour.deal_links) >= wanted and not left and not missing
    problems = ([f'平台没有给 {", ".join(sorted(wanted - set(tour.deal_links)))} 转链'] if not wanted <= set(tour.deal_links) else []) + \
        [f'还留着 {part}' for part in left] + [f'没有 {item} 自己的链接' for item in missing]
    own = [link for links in tour.deal_links.values() for link in links if link in converted]
    return ok, f'{detail}（{"；".join(problems) or "换成了 " + "、".join(own)}）', {}


def deal_broadcast(tour, ok, detail):
    # Each chat got the converted message once, as the tab showed it: the
    # user's own links, none of the pasted ones, no foreign token.
    converted = str(tour.steps.get('deals', {}).get('page', {}).get('converted', '')).strip()
    before = tour.chat_baseline
    tour.chats.counts_when(lambda now: all(now.get(t, 0) > before.get(t, 0) for t in ALL_CHATS))
    received = tour.chats.since(before)
    problems = []
    for chat in ALL_CHATS:
        texts = received.get(chat, [])
        if len(texts) != 1:
            problems.append(f'{chat} 收到 {len(texts)} 条')
            continue
        left, missing = foreign_parts(tour, texts[0], tour.deal_links)
        problems += [f'{chat} 收到了 {part}' for part in left] + [f'{chat} 没有收到 {item} 自己的链接' for item in missing]
        if texts[0].strip() != converted:
            problems.append(f'{chat} 收到的和转链页不同：{texts[0]!r}')
    ok = ok and bool(converted) and bool(tour.deal_links) and not problems
    return ok, f'{detail}（{"；".join(problems) or "各聊天窗口收到转好的线报"}）', {}


VERDICTS = {
    'broadcast': broadcast,
    'resume': resume,
    'deals': deals,
    'deal-broadcast': deal_broadcast,
}


def delivery_log(path):
    """The program's own store after it closed, read with SQLite itself: the
    first broadcast, the interrupted one and the deal message sent to each
    target, the plan skipped each as a duplicate."""
    try:
        with sqlite3.connect(f'file:{path}?mode=ro', uri=True) as db:
            rows = db.execute('SELECT target_kind, target_name, outcome, reason FROM deliveries ORDER BY id').fetchall()
    except sqlite3.Error as error:
        return False, f'读不了 {path}：{error}'
    targets = sorted([('qq', name) for name in QQ_GROUPS] + [('wx', WECHAT_CHAT)])
    sent = sorted((kind, name) for kind, name, outcome, _ in rows if outcome == 'sent')
    skipped = sorted((kind, name) for kind, name, outcome, reason in rows if outcome == 'skipped' and reason == 'duplicate')
    ok = sent == sorted(targets * 3) and skipped == targets and len(rows) == 4 * len(targets)
    detail = '，'.join(f'{kind}「{name}」{outcome}{f"（{reason}）" if reason else ""}' for kind, name, outcome, reason in rows)
    return ok, detail or '没有记录'
